/*
 * Covers the whole viewport as long as no transform moves the corners.
 */
#include "gl/full_screen_quad.h"

#include "gl/gl_api.h"

void drawFullScreenQuad() {
  glBegin(GL_QUADS);
  glVertex3f(-1.f, -1.f, 0.f);
  glVertex3f(-1.f, 1.f, 0.f);
  glVertex3f(1.f, 1.f, 0.f);
  glVertex3f(1.f, -1.f, 0.f);
  glEnd();
  glFlush();
}
