// The presentation surface, implemented once per OS (host/linux, host/win32): a borderless
// full-screen window of the run's size with a double-buffered GL 3.0 compatibility context.
#pragma once

#include "host/run_settings.h"

// Opens the window, switches the display to the chosen mode where it can, creates and
// activates the GL context, loads the GL entry points and hides the cursor.
void openPresentation(const RunSettings& settings);

// Shows the back buffer and dispatches every pending window event without waiting:
// Escape and the right button end the process (exit code 0), Space toggles the pause,
// closing the window ends the process. Returns 0 if a quit request was taken, else 1.
int swapAndPoll();
