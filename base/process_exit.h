// Ending the process at once: every way the production ends goes through here.
#pragma once

// Flushes the standard streams and ends the process with `code`, releasing nothing first
// (no device close, no context deletion) but what the two hooks below give back. A sanitizer build
// ends through the normal exit path instead, so that its leak check runs.
[[noreturn]] void endProcess(int code);

// Runs `hook` first, once, whenever endProcess ends the process (the sound device fades its
// sound out there, so that the end is no click); nullptr removes it.
void setBeforeProcessEnd(void (*hook)());

// Work every ending must do before the process goes (a backend gives the desktop its display
// mode back): endProcess runs `hook` once, after the sound's hook. Null removes it.
void setProcessEndHook(void (*hook)());

// Runs what endProcess runs before it ends the process, each hook at most once, and returns:
// for an ending that is not endProcess's (a stop signal's default action, taken after it).
void runProcessEndHooks();
