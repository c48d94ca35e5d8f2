/*
 * Stores the framebuffer name last set; binding it is the caller's job.
 */
#include "gl/window_framebuffer.h"

namespace {

GLuint framebufferForWindow = 0;

}  // namespace

void setWindowFramebuffer(GLuint framebuffer) { framebufferForWindow = framebuffer; }

GLuint windowFramebuffer() { return framebufferForWindow; }
