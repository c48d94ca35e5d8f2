// The few failures the production cannot go on from (no GL 3.0 context, a missing GL entry
// point, no memory for the sample buffer) end here: a clear message and a non-zero exit.
#pragma once

// Shows a message to the viewer; a platform installs one (a message box), the default
// writes nothing beyond the standard-error line that fatalError always writes.
using FatalMessagePresenter = void (*)(const char* message);

// Installs the platform's presenter; nullptr restores the default.
void setFatalMessagePresenter(FatalMessagePresenter presenter);

// Exit code of a fatal error.
inline constexpr int kFatalExitCode = 1;

// Writes `message` to standard error, shows it through the presenter and ends the process
// with kFatalExitCode.
[[noreturn]] void fatalError(const char* message);
