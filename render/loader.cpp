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
#include "render/fractal_hash_table.h"
#include "render/frame_pipeline.h"
#include "render/pass_variants.h"
#include "render/shader_registry.h"
#include "render/side_by_side_builds.h"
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

// A span of `count` sound blocks from `first` (as many as one draw holds) drawn in bands of
// rows; after each band but the last the loading screen shows `shownPart` of the span's
// share in proportion to the rows drawn and the window's events are read. The blocks' words
// and their progress step are those of renderSoundBlocks.
void renderSoundSpanInBands(int first, int count, double shownPart) {
  const SoundBlockShape& shape = soundBlockShape();
  const int side = shape.rows * count;
  if (runSettings.mute != 0 || side <= 0) {
    renderSoundBlocks(first, count);  // nothing to draw
    return;
  }
  // A first band of some 16384 pixels: one 128 x 128 block, or a few rows of a larger one.
  // A later block starts at half the learnt band: it may cost more per row than the one
  // before (more notes sound in it), and a block twice as dear then still takes no longer
  // than a band should; the bands after it learn the block's own cost.
  const int learnt = bandRows == 0 ? 16384 / shape.width : bandRows / 2;
  bandRows = std::clamp(learnt / kBandRowStep * kBandRowStep, std::min(kBandRowStep, side), side);
  const double before = loadProgress();
  const double share = 0.5 * count / shape.count;
  using Clock = std::chrono::steady_clock;
  auto secondsSince = [](Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (int row = 0; row < side;) {
    const int rows = std::min(bandRows, side - row);
    const auto start = Clock::now();
    drawSoundBlocksRows(first, count, row, rows);
    glFinish();
    const double seconds = secondsSince(start);
    row += rows;
    double screenSeconds = 0.0;
    if (row < side) {
      const auto screenStart = Clock::now();
      drawLoadingScreenShowing(static_cast<float>(before + shownPart * share * row / side));
      glFinish();  // the screen's own cost, not left to be counted in the next band
      screenSeconds = secondsSince(screenStart);
    }
    bandRows = nextBandRows(rows, seconds, std::max(kBandSeconds, kBandsPerScreenCost * screenSeconds), side);
  }
  finishSoundBlocks(first, count);
}

// While a worker builds machine code the loading screen goes on being shown and the
// window's events read, this often.
constexpr double kScreenSecondsWhileWaiting = 0.1;

// Waits for a side-by-side build, showing the loading screen at `shown` in the meantime.
void waitShowingLoadingScreen(int build, float shown) {
  while (!waitForSideBySideBuild(build, kScreenSecondsWhileWaiting)) drawLoadingScreenShowing(shown);
}

using PhaseClock = std::chrono::steady_clock;

LoadPhaseTimes phaseTimes;

// Seconds from `start` to now, and `start` moved to now.
double lap(PhaseClock::time_point& start) {
  const auto now = PhaseClock::now();
  const double seconds = std::chrono::duration<double>(now - start).count();
  start = now;
  return seconds;
}

}  // namespace

const LoadPhaseTimes& loadPhaseTimes() { return phaseTimes; }

void drawLoadingScreen() { drawLoadingScreenShowing(loadProgress()); }

void runLoaderWithSynthSources(const SynthesizerSources& synth) {
  phaseTimes = LoadPhaseTimes();
  auto phaseStart = PhaseClock::now();
  // The loading screen's own program first, so that it can show every later step.
  linkProgram(shaderPrograms[kLoadingScreenProgram], shaderUnits);
  createSceneTarget();
  drawLoadingScreen();
  // From here on programs can be built side by side: the synthesizer is compiled, linked and
  // its machine code built by workers while the frame programs are compiled here, split in
  // its two parts so that two workers share it. Built here, one after the other, it stays
  // whole: its parts would cost more than the whole.
  phaseTimes.sideBySide = startSideBySideBuilds();
  const bool split = phaseTimes.sideBySide && synth.split();
  if (split) {
    postSideBySideBuild(kSynthesizerBuild, synth.synthTracks.c_str(), SynthesizerPart::SynthTracks);
    postSideBySideBuild(kSecondSynthesizerBuild, synth.drumsAndMix.c_str(), SynthesizerPart::DrumsAndMix);
  } else {
    postSideBySideBuild(kSynthesizerBuild, synth.whole.c_str());
    postSideBySideBuild(kSecondSynthesizerBuild);  // nothing to build
  }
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
  drawFractalHashTable();
  uploadTextTexture();
  drawLoadingScreen();
  phaseTimes.compileAndLink = lap(phaseStart);
  // The frame programs' machine code, side by side; the loader's own draws then wait for
  // each build and find its code in the driver's cache.
  for (int step = 0; step < warmUpStepCount(); ++step) postSideBySideBuild(warmUpBuild(step));
  waitShowingLoadingScreen(kSynthesizerBuild, loadProgress());
  waitShowingLoadingScreen(kSecondSynthesizerBuild, loadProgress());
  const GLuint linkedBeside = sideBySideSynthesizer(kSynthesizerBuild);
  const GLuint secondBeside = sideBySideSynthesizer(kSecondSynthesizerBuild);
  if (split && linkedBeside != 0 && secondBeside != 0) {
    setUpSoundRendererWithParts(linkedBeside, secondBeside);
  } else if (!split && linkedBeside != 0) {
    setUpSoundRendererWithProgram(linkedBeside);
  } else {
    setUpSoundRendererWithSource(synth.whole.c_str());
  }
  drawLoadingScreen();
  phaseTimes.synthesizerCompileAndLink = lap(phaseStart);
  const int blocks = soundBlockCount();
  const int warmUps = warmUpStepCount();
  // The last span of blocks' share of the progress is shown over that span and the warm-up
  // after it, half each, so that the star's colour goes on sweeping until the sound starts (the
  // warm-up takes seconds on software GL). The stored progress steps as before; the last
  // screen shows it.
  double lastBlockStart = loadProgress();
  auto sharedPart = [&](int stepsDone) {
    const double part = 0.5 + 0.5 * stepsDone / warmUps;
    return static_cast<float>(lastBlockStart + part * (loadProgress() - lastBlockStart));
  };
  auto showSharedPart = [&](int stepsDone) {
    if (stepsDone == warmUps) {
      drawLoadingScreen();
      return;
    }
    drawLoadingScreenShowing(sharedPart(stepsDone));
  };
  bandRows = 0;
  for (int block = 0; block < blocks; block += soundBlocksPerDraw()) {
    const int count = std::min(soundBlocksPerDraw(), blocks - block);
    const bool last = block + count == blocks;
    if (last) lastBlockStart = loadProgress();
    renderSoundSpanInBands(block, count, last && warmUps > 0 ? 0.5 : 1.0);
    if (last) {
      showSharedPart(0);
    } else {
      drawLoadingScreen();
    }
  }
  phaseTimes.synthesis = lap(phaseStart);
  // Every program the frames use has its machine code built before the sound starts.
  for (int step = 0; step < warmUps; ++step) {
    waitShowingLoadingScreen(warmUpBuild(step), sharedPart(step));
    warmUpStep(step);
    showSharedPart(step + 1);
  }
  phaseTimes.warmUps = lap(phaseStart);
  glUseProgram(0);
  openWaveDevice();
  // The first frame shows time 0 until the clock says otherwise.
  setFrameTime(0.0);
}

void runLoaderWithSynthSource(const char* synthSource) { runLoaderWithSynthSources({synthSource, {}, {}}); }

void runLoader() { runLoaderWithSynthSources(songSynthesizerSources()); }
