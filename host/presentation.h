// The presentation surface, implemented once per OS (host/linux, host/win32): a borderless
// full-screen window of the run's size with a double-buffered GL 3.0 compatibility context.
#pragma once

#include "base/run_settings.h"
#include "base/swap_and_poll.h"

// Opens the window, switches the display to the chosen mode where it can, creates and
// activates the GL context, loads the GL entry points and hides the cursor.
void openPresentation(const RunSettings& settings);
