/*
 * Renders a table of hashes into a float texture once and binds it for the passes that sample it.
 * drawFractalHashTable must run first, on a current GL context; the file's one target then keeps
 * the texture for bindFractalHashTable.
 */
#include "render/fractal_hash_table.h"

#include "embedded_shaders.h"
#include "gl/full_screen_quad.h"
#include "gl/glsl_dialect.h"
#include "gl/shader_log.h"
#include "render/frame_pipeline.h"

namespace {

constexpr const char* kTableUnit = "shaders/passes/fractal_hash_table.glsl";

OffscreenTarget table = {0, 0};

}  // namespace

void drawFractalHashTable() {
  if (table.texture != 0) return;
  GLint framebuffer = 0, inUse = 0, texture = 0, viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glGetIntegerv(GL_VIEWPORT, viewport);

  const GLuint program = glCreateProgram();
  attachAssembledShaders(program, assembleGlslSource(embedded::passes_fractal_hash_table, glslDialect()), kTableUnit);
  glLinkProgram(program);
  logProgramLinkFailure(program, kTableUnit);

  // createOffscreenTarget leaves its texture and framebuffer bound: the glTexImage2D below relies
  // on that to replace the byte storage with floats, and the draw to land in the table.
  table = createOffscreenTarget(kFractalHashTableWidth, kFractalHashTableHeight, GL_NEAREST, GL_CLAMP_TO_EDGE);
  // Full float texels: the hashes are kept to the last bit.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kFractalHashTableWidth, kFractalHashTableHeight, 0, GL_RGBA, GL_FLOAT,
               nullptr);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, table.texture, 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));

  glViewport(0, 0, kFractalHashTableWidth, kFractalHashTableHeight);
  glUseProgram(program);
  drawFullScreenQuad();

  glUseProgram(static_cast<GLuint>(inUse));
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Before the table is drawn, table.texture is 0 and this leaves the unit without a texture.
void bindFractalHashTable() {
  glActiveTexture(GL_TEXTURE0 + kFractalHashTextureUnit);
  glBindTexture(GL_TEXTURE_2D, table.texture);
  glActiveTexture(GL_TEXTURE0);
}
