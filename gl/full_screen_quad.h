// The one draw every pass of the system makes, visual and sound.
#pragma once

// Draws one immediate-mode quad from (-1, -1) to (1, 1) with the current program, then
// flushes.
void drawFullScreenQuad();
