#include "render/loader.h"

#include <algorithm>
#include <chrono>

#include "audio/playback.h"
#include "audio/sound_renderer.h"
#include "audio/synth_program_source.h"
#include "base/load_progress.h"
#include "base/run_settings.h"
#include "base/swap_and_poll.h"
#include "embedded_shaders.h"
#include "gl/full_screen_quad.h"
#include "gl/window_framebuffer.h"
#include "render/cell_hash_table.h"
#include "render/frame_pipeline.h"
#include "render/pass_variants.h"
#include "render/shader_registry.h"
#include "render/text_texture.h"

namespace {

// The loading screen showing `progress`, which may run ahead of the stored LoadProgress
// inside a step (a sound block drawn in bands).
void drawLoadingScreenShowing(float progress) {
  const ShaderProgram& program = shaderPrograms[kLoadingScreenProgram];
  glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer());
  glViewport(0, 0, runSettings.width, runSettings.height);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(program.handle);
  glUniform2f(uniformLocation(program, Uniform::Resolution), static_cast<float>(runSettings.width),
              static_cast<float>(runSettings.height));
  glUniform1f(uniformLocation(program, Uniform::Progress), progress);
  drawFullScreenQuad();
  swapAndPoll();  // a quit request during loading is dropped: loading goes on
  glUseProgram(0);
}

// Seconds one band of a sound block should take: the loading screen after it moves the
// star and reads the events, so Escape and the right button are answered within half a
// second, while the screens (each a full-window draw) cost loading only a fraction.
constexpr double kBandSeconds = 0.35;

// A band takes at least this many times as long as the loading screen after it, so that
// the screens add at most an eighth to the sound's time on a slow or busy machine.
constexpr double kBandsPerScreenCost = 8.0;

// Rows per band, learnt from the bands drawn so far (the synthesizer's cost per row
// changes little from block to block); 0 before the first band.
int bandRows = 0;

// Bands start and end on multiples of this many rows: the rasterizer shades whole 4 x 4
// pixel blocks, so a band edge inside a block would have that block shaded twice.
constexpr int kBandRowStep = 8;

// The rows for the next band after one of `rows` rows took `seconds`: aimed at
// `bandSeconds`, at most twice as many as before, a multiple of kBandRowStep (or the whole
// block when it is smaller).
int nextBandRows(int rows, double seconds, double bandSeconds, int side) {
  const double aimed = seconds > 0.0 ? rows * bandSeconds / seconds : 2.0 * rows;
  const int whole = static_cast<int>(std::min(aimed, 2.0 * rows)) / kBandRowStep * kBandRowStep;
  return std::clamp(whole, std::min(kBandRowStep, side), side);
}

// One sound block drawn in bands of rows; after each band but the last the loading screen
// shows the block's share in proportion to the rows drawn and the window's events are
// read. The block's words and its progress step are those of renderSoundBlock.
void renderSoundBlockInBands(int block) {
  const int side = soundBlockRows();
  if (runSettings.mute != 0 || side <= 0) {
    renderSoundBlock(block);  // nothing to draw
    return;
  }
  // A first band of some 16384 pixels: one 128 x 128 block, or a few rows of a larger one.
  const int rowWidth = runSettings.samplesPerBlock / side;
  if (bandRows == 0) {
    bandRows = std::clamp(16384 / rowWidth / kBandRowStep * kBandRowStep, std::min(kBandRowStep, side), side);
  }
  const double before = loadProgress();
  const double share = 0.5 / soundBlockCount();
  using Clock = std::chrono::steady_clock;
  auto secondsSince = [](Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (int first = 0; first < side;) {
    const int rows = std::min(bandRows, side - first);
    const auto start = Clock::now();
    drawSoundBlockRows(block, first, rows);
    glFinish();
    const double seconds = secondsSince(start);
    first += rows;
    double screenSeconds = 0.0;
    if (first < side) {
      const auto screenStart = Clock::now();
      drawLoadingScreenShowing(static_cast<float>(before + share * first / side));
      glFinish();  // the screen's own cost, not left to be counted in the next band
      screenSeconds = secondsSince(screenStart);
    }
    bandRows = nextBandRows(rows, seconds, std::max(kBandSeconds, kBandsPerScreenCost * screenSeconds), side);
  }
  finishSoundBlock(block);
}

}  // namespace

void drawLoadingScreen() { drawLoadingScreenShowing(loadProgress()); }

void runLoaderWithSynthSource(const char* synthSource) {
  // The loading screen's own program first, so that it can show every later step.
  linkProgram(shaderPrograms[kLoadingScreenProgram], shaderUnits);
  createSceneTarget();
  drawLoadingScreen();
  useCellHashTable();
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
  linkPassVariants();
  uploadTextTexture();
  drawLoadingScreen();
  setUpSoundRendererWithSource(synthSource);
  drawLoadingScreen();
  const int blocks = soundBlockCount();
  bandRows = 0;
  for (int block = 0; block < blocks; ++block) {
    renderSoundBlockInBands(block);
    drawLoadingScreen();
  }
  // Every program the frames use has its machine code built before the sound starts.
  for (int step = 0; step < warmUpStepCount(); ++step) {
    warmUpStep(step);
    drawLoadingScreen();
  }
  glUseProgram(0);
  openWaveDevice();
  // The first frame shows time 0 until the clock says otherwise.
  setFrameTime(0.0);
}

void runLoader() { runLoaderWithSynthSource(songSynthesizerSource().c_str()); }
