#include "render/loader.h"

#include "audio/playback.h"
#include "audio/sound_renderer.h"
#include "audio/synth_program_source.h"
#include "base/load_progress.h"
#include "base/run_settings.h"
#include "base/swap_and_poll.h"
#include "embedded_shaders.h"
#include "gl/full_screen_quad.h"
#include "gl/window_framebuffer.h"
#include "render/frame_pipeline.h"
#include "render/shader_registry.h"
#include "render/text_texture.h"

void drawLoadingScreen() {
  const ShaderProgram& program = shaderPrograms[kLoadingScreenProgram];
  glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer());
  glViewport(0, 0, runSettings.width, runSettings.height);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(program.handle);
  glUniform2f(uniformLocation(program, Uniform::Resolution), static_cast<float>(runSettings.width),
              static_cast<float>(runSettings.height));
  glUniform1f(uniformLocation(program, Uniform::Progress), loadProgress());
  drawFullScreenQuad();
  swapAndPoll();  // a quit request during loading is dropped: loading goes on
  glUseProgram(0);
}

void runLoaderWithSynthSource(const char* synthSource) {
  // The loading screen's own program first, so that it can show every later step.
  linkProgram(shaderPrograms[kLoadingScreenProgram], shaderUnits);
  createSceneTarget();
  drawLoadingScreen();
  // Unit 26 is already compiled; its turn still counts.
  for (ShaderUnit& unit : shaderUnits) {
    compileUnit(unit);
    addUnitProgress();
    drawLoadingScreen();
  }
  // Program 2 is linked again here; its new handle and locations serve from then on.
  for (ShaderProgram& program : shaderPrograms) {
    linkProgram(program, shaderUnits);
    addUnitProgress();
    drawLoadingScreen();
  }
  uploadTextTexture();
  drawLoadingScreen();
  setUpSoundRendererWithSource(synthSource);
  drawLoadingScreen();
  const int blocks = soundBlockCount();
  for (int block = 0; block < blocks; ++block) {
    renderSoundBlock(block);
    drawLoadingScreen();
  }
  glUseProgram(0);
  openWaveDevice();
  // The first frame shows time 0 until the clock says otherwise.
  setFrameTime(0.0);
}

void runLoader() { runLoaderWithSynthSource(songSynthesizerSource().c_str()); }
