// The presentation surface, implemented once per OS (host/linux, host/win32): a borderless
// full-screen window of the run's size with a double-buffered GL 3.0 compatibility context.
#pragma once

#include "base/run_settings.h"
#include "base/swap_and_poll.h"

// Exit code of a run whose connection to the display was lost (the display server ended or
// killed the connection): the process says so on standard error and ends with this code.
inline constexpr int kDisplayLostExitCode = 3;

// Opens the window, switches the display to the chosen mode where it can, creates and
// activates the GL context, loads the GL entry points and hides the cursor.
void openPresentation(const RunSettings& settings);
