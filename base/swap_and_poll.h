// Showing a finished image and taking the window's events: the one call the loader and the
// main loop make of the presentation. Each OS backend defines it (host/linux, host/win32;
// tests and tools define their own), so the layers that draw need nothing above them.
#pragma once

// Shows the back buffer and dispatches every pending window event without waiting:
// Escape and the right button end the process (exit code 0), Space toggles the pause,
// Left, Right and Home seek (5 s back, 5 s on, to the start),
// closing the window ends the process. Returns 0 if a quit request was taken, else 1.
int swapAndPoll();
