// Ending the process at once: every way the production ends goes through here.
#pragma once

// Flushes the standard streams and ends the process with `code`, releasing nothing first
// (no display mode reset, no device close, no context deletion). A sanitizer build ends
// through the normal exit path instead, so that its leak check runs.
[[noreturn]] void endProcess(int code);
