// Ending the process at once: every way the production ends goes through here.
#pragma once

// Flushes the standard streams and ends the process with `code`, releasing nothing first
// (no device close, no context deletion) but what the end hook gives back. A sanitizer build
// ends through the normal exit path instead, so that its leak check runs.
[[noreturn]] void endProcess(int code);

// Work every ending must do before the process goes (a backend gives the desktop its display
// mode back): endProcess runs `hook` first, once. Null removes it.
void setProcessEndHook(void (*hook)());
