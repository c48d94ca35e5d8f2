#include "render/loader.h"

#include "audio/playback.h"
#include "host/presentation.h"
#include "host/run_settings.h"
#include "render/frame_pipeline.h"
#include "render/load_progress.h"
#include "render/shader_registry.h"
#include "render/text_texture.h"

void drawLoadingScreen() {
  const ShaderProgram& program = shaderPrograms[kLoadingScreenProgram];
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, runSettings.width, runSettings.height);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(program.handle);
  glUniform2f(uniformLocation(program, "iResolution"), static_cast<float>(runSettings.width),
              static_cast<float>(runSettings.height));
  glUniform1f(uniformLocation(program, "iProgress"), loadProgress());
  drawFullScreenQuad();
  swapAndPoll();  // a quit request during loading is dropped: loading goes on
  glUseProgram(0);
}

void runLoader() {
  linkProgram(shaderPrograms[kLoadingScreenProgram], shaderUnits);
  createSceneTarget();
  drawLoadingScreen();
  for (ShaderUnit& unit : shaderUnits) {
    compileUnit(unit);
    addUnitProgress();
    drawLoadingScreen();
  }
  for (ShaderProgram& program : shaderPrograms) {
    linkProgram(program, shaderUnits);
    addUnitProgress();
    drawLoadingScreen();
  }
  uploadTextTexture();
  drawLoadingScreen();
  // The soundtrack steps join here once the GPU sound renderer lands.
  glUseProgram(0);
  openWaveDevice();
}
