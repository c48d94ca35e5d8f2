// Handing control back to the browser: the loader's steps and the frame loop run as one
// long call, suspended here until the browser's next animation frame (the picture drawn
// since the last wait is shown then, and the page's events are dispatched).
#pragma once

// Returns at the browser's next animation frame.
void waitForAnimationFrame();
