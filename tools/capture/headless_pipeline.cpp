/*
 * Sets up the rendering pipeline on a headless context and reads its pictures back. Preparing
 * starts from the context, since every later step issues GL calls, then goes from the run's
 * settings to shaders, targets and textures.
 */
#include "tools/capture/headless_pipeline.h"

#include <algorithm>

#include "base/run_settings.h"
#include "render/fractal_hash_table.h"
#include "render/frame_pipeline.h"
#include "render/pass_variants.h"
#include "render/shader_registry.h"
#include "render/text_texture.h"
#include "tools/capture/headless_gl_context.h"

bool prepareHeadlessPipeline(int width, int height, int fsaaSamples, std::string* error) {
  if (!createHeadlessGlContext(width, height, error)) return false;
  runSettings.width = width;
  runSettings.height = height;
  runSettings.fsaaSamples = fsaaSamples;
  resetShaderRegistry();
  // Units are compiled before the programs, which link them.
  for (ShaderUnit& unit : shaderUnits) compileUnit(unit);
  for (ShaderProgram& program : shaderPrograms) linkProgram(program, shaderUnits);
  resetPassVariants();
  linkPassVariants();
  createSceneTarget();
  drawFractalHashTable();
  uploadTextTexture();
  // Leaves no program bound, and the pbuffer as the target with a viewport covering it.
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  return true;
}

std::vector<uint8_t> readWindowPixels(int width, int height) {
  std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> topDown(bottomUp.size());
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    // GL gives the bottom row first: with height 3, row 0 of the result is row 2 of what was read.
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)), row,
                topDown.begin() + static_cast<std::ptrdiff_t>(row * y));
  }
  return topDown;
}
