// Ctrl+C and termination requests as a flag that long work polls, so that it can stop
// between two steps, remove what it had begun to write and say so.
#pragma once

// Installs handlers for SIGINT and SIGTERM that only record the request (the first
// signal's number); the work stops after the step under way (a frame, a sound block).
void installStopSignalHandlers();

// Puts the handlers back as they were before installStopSignalHandlers.
void removeStopSignalHandlers();

// The handlers installed for as long as it lives, put back as they were when it ends on
// whichever path: a command holds one from the point where a stop must remove what it began.
class StopSignalScope {
 public:
  StopSignalScope() { installStopSignalHandlers(); }
  ~StopSignalScope() { removeStopSignalHandlers(); }
  StopSignalScope(const StopSignalScope&) = delete;
  StopSignalScope& operator=(const StopSignalScope&) = delete;
};

// Whether a stop was requested since the handlers were installed.
bool stopRequested();

// The exit code for the requested stop: 128 plus the signal's number, as shells report a
// process ended by that signal (130 for SIGINT, 143 for SIGTERM).
int stopExitCode();
