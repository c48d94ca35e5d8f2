// The framebuffer that stands for the window. It is 0, the window itself, unless the
// presentation has the picture drawn at the run's size into a framebuffer of its own, which
// it then scales onto a larger window when it shows the image.
#pragma once

#include "gl/gl_api.h"

// Sets the framebuffer that the loading screen and the HUD pass draw into.
void setWindowFramebuffer(GLuint framebuffer);

// The framebuffer to bind for drawing "into the window".
GLuint windowFramebuffer();
