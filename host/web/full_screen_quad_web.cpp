// The full-screen quad for WebGL 2, which has no fixed-function vertices: two triangles from
// a buffer, read by the quad vertex shader every program is linked with (gl/glsl_dialect.h).
#include <GLES3/gl3.h>

#include "gl/full_screen_quad.h"

namespace {

// The quad vertex shader's position: layout(location = 0) (kPositionAttribute).
constexpr GLuint kPositionAttribute = 0;

GLuint quadBuffer = 0;

}  // namespace

void drawFullScreenQuad() {
  if (quadBuffer == 0) {
    constexpr GLfloat kCorners[] = {-1.f, -1.f, 1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPositionAttribute);
    glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  }
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glFlush();
}
