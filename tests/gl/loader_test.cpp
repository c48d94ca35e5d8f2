// The loader on a real GL context: its steps in order, the progress each loading screen
// shows, and how many screens there are for each sound block size. The window's swap and
// poll is replaced here by a recorder of each screen (this binary has no window).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "audio/playback.h"
#include "audio/sound_renderer.h"
#include "base/load_progress.h"
#include "base/run_settings.h"
#include "host/launcher_logic.h"
#include "host/presentation.h"
#include "render/frame_pipeline.h"
#include "render/loader.h"
#include "gl/shared_gl_contexts.h"
#include "render/shader_registry.h"
#include "render/side_by_side_builds.h"
#include "render/text_texture.h"
#include "tools/capture/headless_gl_context.h"
#include "tests/gl/harness/gl_test_harness.h"

namespace {

// What one loading screen showed and what existed when it was shown.
struct ScreenRecord {
  float progress;          // the progress value given to the loading screen
  float shownProgress;     // iProgress read back from the program in use
  GLint currentProgram;
  GLuint loadingProgram;   // program 2's handle at the time
  GLint framebuffer;
  GLint viewport[4];
  int compiledUnits;
  int linkedPrograms;
  GLuint sceneFramebuffer;
  GLuint textTexture;
};

std::vector<ScreenRecord> screens;
int pollAnswer = 1;  // what the recorder's poll answers; 0 stands for a quit request

// The loaded program's uniform value, through the GL 2 query the table does not carry.
float uniformValue(GLuint program, GLint location) {
  using GetUniformfv = void (*)(GLuint, GLint, GLfloat*);
  static auto getUniformfv = reinterpret_cast<GetUniformfv>(lookUpGlFunction("glGetUniformfv"));
  float value = -1.0f;
  if (getUniformfv != nullptr && location >= 0) getUniformfv(program, location, &value);
  return value;
}

// A quick synthesizer: every frame the words 0xC000 (left) and 0x4000 (right).
const char* const kQuickSynth = R"(#version 130
uniform float iSampleRate;
uniform float iBlockOffset;
uniform float iTexSize;
uniform sampler2D iSequence;
uniform float iSequenceWidth;
void main()
{
    gl_FragColor = vec4(0., 192. / 255., 0., 64. / 255.);
}
)";

// Audio device stand-in that records when it was opened.
int screensWhenOpened = -1;
const AudioDevice kRecordingDevice = {
    [] {
      screensWhenOpened = static_cast<int>(screens.size());
      return false;
    },
    [](const int16_t*, uint32_t) {},
    [](const int16_t*, uint32_t) {},
    [] {},
    [] {},
    [] { return 0u; },
};

class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureGlContext();
    resetShaderRegistry();
    resetLoadProgress();
    resetPlayback();
    setAudioDevice(&kRecordingDevice);
    screens.clear();
    pollAnswer = 1;
    screensWhenOpened = -1;
    saved = runSettings;
    runSettings.width = 64;
    runSettings.height = 36;
  }
  void TearDown() override {
    runSettings = saved;
    setAudioDevice(nullptr);
    resetPlayback();
    resetShaderRegistry();
    resetLoadProgress();
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // Chooses the sound block size as the launcher does.
  void chooseBlockSize(int option) { handleLauncherCommand(kSfxBufferControlId, option, runSettings); }

  RunSettings saved;
};

// The screens drawn at the end of a step: without those inside a sound block drawn in bands
// (they show more than the stored progress) and those of the warm-up but its last (they show
// less: the last block's share is shown over it and the warm-up); the last screen stands for
// the last block's end.
std::vector<ScreenRecord> stepScreens() {
  std::vector<ScreenRecord> steps;
  for (const ScreenRecord& screen : screens) {
    if (screen.shownProgress == screen.progress) steps.push_back(screen);
  }
  return steps;
}

// The progress the loading screens should show, in the precision of each step.
// The step screens' progress with `blocks` sound blocks drawn `perDraw` at a time (one step
// a span).
std::vector<float> expectedProgress(int blocks, int perDraw = 1) {
  std::vector<float> values;
  float p = 0.0f;
  values.push_back(p);
  for (int i = 0; i < 36; ++i) {
    p += 1.0f / 180.0f;
    values.push_back(p);
  }
  p = static_cast<float>(static_cast<double>(p) + 0.025);
  values.push_back(p);
  p = static_cast<float>(static_cast<double>(p) + 0.025);
  values.push_back(p);
  for (int b = 0; b < blocks; b += perDraw) {
    const int count = std::min(perDraw, blocks - b);
    p = static_cast<float>(0.5 * count / blocks + static_cast<double>(p));
    values.push_back(p);
  }
  return values;
}

TEST_F(Loader, ScreensFollowTheStepsInOrderAtTheDefaultBlockSize) {
  // Other tests of this binary may have made these objects already; the loader makes new ones.
  const GLuint sceneFramebufferBefore = sceneTarget().framebuffer;
  const GLuint textTextureBefore = textDataTexture();
  runLoaderWithSynthSource(kQuickSynth);
  const std::vector<ScreenRecord> all = screens;
  screens = stepScreens();
  ASSERT_EQ(screens.size(), 56u);  // 39 + 17 blocks

  const std::vector<float> expected = expectedProgress(17);
  for (size_t i = 0; i < screens.size(); ++i) {
    EXPECT_EQ(screens[i].progress, expected[i]) << "screen " << i;
    EXPECT_EQ(screens[i].shownProgress, expected[i]) << "screen " << i;
    EXPECT_EQ(screens[i].currentProgram, static_cast<GLint>(screens[i].loadingProgram)) << i;
    EXPECT_NE(screens[i].loadingProgram, 0u) << i;
    EXPECT_EQ(screens[i].framebuffer, 0) << i;
    EXPECT_EQ(screens[i].viewport[2], 64) << i;
    EXPECT_EQ(screens[i].viewport[3], 36) << i;
  }
  EXPECT_EQ(screens[30].progress, 0.16666667f);
  EXPECT_EQ(screens[36].progress, 0.2f);
  // Printed to seven digits: within half a unit of the last digit.
  EXPECT_NEAR(screens[37].progress, 0.225, 5e-8);
  EXPECT_NEAR(screens[38].progress, 0.25, 5e-8);
  EXPECT_NEAR(screens[55].progress, 0.7500002, 5e-8);

  // The first screen: only the loading screen's unit and program, and the scene target.
  EXPECT_EQ(screens[0].compiledUnits, 1);
  EXPECT_EQ(screens[0].linkedPrograms, 1);
  EXPECT_NE(screens[0].sceneFramebuffer, 0u);
  EXPECT_NE(screens[0].sceneFramebuffer, sceneFramebufferBefore);
  EXPECT_EQ(screens[0].textTexture, textTextureBefore);
  // One unit per screen; unit 26 was there already.
  for (int i = 1; i <= 30; ++i) {
    EXPECT_EQ(screens[i].compiledUnits, i <= 26 ? i + 1 : i) << i;
    EXPECT_EQ(screens[i].linkedPrograms, 1) << i;
  }
  // One program per screen; program 2 gets a new handle when linked again.
  for (int i = 31; i <= 36; ++i) {
    EXPECT_EQ(screens[i].compiledUnits, 30) << i;
    EXPECT_EQ(screens[i].linkedPrograms, i - 31 < 2 ? i - 30 + 1 : i - 30) << i;
  }
  EXPECT_EQ(screens[32].loadingProgram, screens[0].loadingProgram);
  EXPECT_NE(screens[33].loadingProgram, screens[32].loadingProgram);
  // The text texture between the program links and the sound set-up (which adds 0.025).
  EXPECT_EQ(screens[36].textTexture, textTextureBefore);
  EXPECT_NE(screens[37].textTexture, textTextureBefore);
  EXPECT_NE(screens[37].textTexture, 0u);
  EXPECT_EQ(soundBlockCount(), 17);

  // The last block's end and each warm-up step show the rest of that block's share, rising
  // from half of it to the stored progress, which the last screen shows: the star moves on
  // until the sound starts. The device opens after them. The loader leaves no program in
  // use, the window's framebuffer bound and the viewport covering the run's size.
  const size_t shared = static_cast<size_t>(warmUpStepCount()) + 1;
  ASSERT_GT(warmUpStepCount(), 0);
  ASSERT_GE(all.size(), 55u + shared);
  const double lastBlockStart = expected[expected.size() - 2];
  EXPECT_NEAR(all[all.size() - shared].shownProgress, lastBlockStart + 0.5 * (expected.back() - lastBlockStart), 1e-6);
  float previous = static_cast<float>(lastBlockStart);
  for (size_t i = all.size() - shared; i < all.size(); ++i) {
    EXPECT_EQ(all[i].progress, expected.back()) << i;
    EXPECT_GT(all[i].shownProgress, previous) << i;
    previous = all[i].shownProgress;
    EXPECT_EQ(all[i].viewport[2], 64) << i;
  }
  EXPECT_EQ(all.back().shownProgress, expected.back());
  EXPECT_EQ(screensWhenOpened, static_cast<int>(all.size()));
  GLint program = -1, framebuffer = -1, viewport[4] = {};
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(framebuffer, 0);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 36);
  // The soundtrack is complete: the quick synthesizer's level, converted to signed PCM.
  ASSERT_NE(sampleBuffer(), nullptr);
  const int32_t last = soundTotalFrames() - 1;
  for (const int32_t frame : {0, 262144, last}) {
    EXPECT_EQ(sampleBuffer()[2 * frame], 16384) << frame;
    EXPECT_EQ(sampleBuffer()[2 * frame + 1], -16384) << frame;
  }
}

TEST_F(Loader, LargestBlocksAdvanceByATenthEachAndSmallestInManySteps) {
  // The smallest blocks are drawn sixteen at a time: a step for each span, the last one of
  // the 14 blocks left.
  struct Case {
    int option;
    int blocks;
    int perDraw;
    int steps;
    double last;  // printed to seven digits
    double step;
  };
  for (const Case& c : {Case{3, 5, 1, 5, 0.7500001, 0.1}, Case{0, 270, 16, 17, 0.75, 8.0 / 270}}) {
    SCOPED_TRACE(c.blocks);
    TearDown();
    SetUp();
    chooseBlockSize(c.option);
    runLoaderWithSynthSource(kQuickSynth);
    EXPECT_EQ(soundBlocksPerDraw(), c.perDraw);
    screens = stepScreens();
    ASSERT_EQ(screens.size(), static_cast<size_t>(39 + c.steps));
    const std::vector<float> expected = expectedProgress(c.blocks, c.perDraw);
    for (size_t i = 0; i < screens.size(); ++i) {
      EXPECT_EQ(screens[i].progress, expected[i]) << "screen " << i;
    }
    EXPECT_NEAR(screens.back().progress, c.last, 5e-7);
    for (size_t i = 39; i + 1 < screens.size(); ++i) {
      EXPECT_NEAR(screens[i].progress - screens[i - 1].progress, c.step, 1e-6) << i;
    }
  }
}

TEST_F(Loader, QuitRequestsDuringLoadingAreDropped) {
  pollAnswer = 0;
  chooseBlockSize(3);
  runLoaderWithSynthSource(kQuickSynth);
  EXPECT_EQ(screensWhenOpened, static_cast<int>(screens.size()));
  EXPECT_EQ(stepScreens().size(), 44u);
}

// A synthesizer whose words tell where they were drawn: the left word is the pixel's row
// in the block's square, the right word the block's index.
const char* const kRowAndBlockSynth = R"(#version 130
uniform float iSampleRate;
uniform float iBlockOffset;
uniform float iTexSize;
uniform float iTargetWidth;
uniform sampler2D iSequence;
uniform float iSequenceWidth;
vec2 bytesOf(float word) { return vec2(mod(word, 256.), floor(word / 256.)) / 255.; }
void main()
{
    // The frame this pixel stands for (a span of blocks may be drawn at once), its block
    // and its row in the square block.
    float frames = iTexSize * iTexSize;
    float frame = iBlockOffset + floor(gl_FragCoord.y) * iTargetWidth + floor(gl_FragCoord.x);
    float block = floor(frame / frames);
    float row = floor((frame - block * frames) / iTexSize);
    gl_FragColor = vec4(bytesOf(row), bytesOf(block));
}
)";

TEST_F(Loader, BlocksDrawnInBandsGiveEveryWordAndShowTheirShareBetweenBands) {
  chooseBlockSize(3);  // 1024 x 1024: the first block is drawn in several bands
  runLoaderWithSynthSource(kRowAndBlockSynth);
  const int side = 1024;
  const size_t perBlock = static_cast<size_t>(side) * side;
  size_t wrong = 0;
  for (int block = 0; block < soundBlockCount(); ++block) {
    for (size_t i = 0; i < perBlock; ++i) {
      const size_t n = block * perBlock + i;
      const int16_t left = static_cast<int16_t>(static_cast<int>(i / side) - 32768);
      const int16_t right = static_cast<int16_t>(block - 32768);
      if ((sampleBuffer()[2 * n] != left || sampleBuffer()[2 * n + 1] != right) && wrong++ < 3) {
        ADD_FAILURE() << "frame " << n << ": " << sampleBuffer()[2 * n] << ", " << sampleBuffer()[2 * n + 1];
      }
    }
  }
  EXPECT_EQ(wrong, 0u);

  // Screens between bands show more than the stored progress, less than the block's end,
  // rising through the block; the step screens are as without bands.
  const std::vector<float> expected = expectedProgress(5);
  EXPECT_EQ(stepScreens().size(), 44u);
  int bandScreens = 0;
  float lastShown = 0.f;
  for (const ScreenRecord& screen : screens) {
    EXPECT_GE(screen.shownProgress, lastShown);
    lastShown = screen.shownProgress;
    if (screen.shownProgress == screen.progress) continue;
    ++bandScreens;
    const auto next = std::upper_bound(expected.begin(), expected.end(), screen.progress);
    if (next == expected.end()) {
      // After the last block: the rest of its share, shown over the warm-up.
      EXPECT_LT(screen.shownProgress, screen.progress);
      EXPECT_GT(screen.shownProgress, expected[expected.size() - 2]);
      continue;
    }
    EXPECT_GT(screen.shownProgress, screen.progress);
    EXPECT_LT(screen.shownProgress, *next);
  }
  EXPECT_GT(bandScreens, 0);
}

TEST_F(Loader, MuteStepsThroughTheBlocksWithoutDrawingThem) {
  chooseBlockSize(2);  // 512 x 512, 17 blocks
  runSettings.mute = 1;
  runLoaderWithSynthSource(kRowAndBlockSynth);
  EXPECT_EQ(stepScreens().size(), 56u);
  const std::vector<float> expected = expectedProgress(17);
  const std::vector<ScreenRecord> steps = stepScreens();
  for (size_t i = 39; i < steps.size(); ++i) EXPECT_EQ(steps[i].progress, expected[i]) << i;
  size_t nonZero = 0;
  for (int32_t k = 0; k < 2 * soundTotalFrames(); ++k) nonZero += sampleBuffer()[k] != 0;
  EXPECT_EQ(nonZero, 0u);
}

// What one loading leaves: the soundtrack's words and the first frames' pixels.
struct LoadedRun {
  bool sideBySide = false;
  std::vector<int16_t> words;
  std::vector<std::vector<uint8_t>> frames;
};

// kRowAndBlockSynth in two parts, as the song's synthesizer is split: the first writes the
// row and the block index as floats into the sum target, the second packs what it reads there.
const char* const kRowAndBlockSums = R"(#version 130
uniform float iBlockOffset;
uniform float iTexSize;
uniform float iTargetWidth;
void main()
{
    float frames = iTexSize * iTexSize;
    float frame = iBlockOffset + floor(gl_FragCoord.y) * iTargetWidth + floor(gl_FragCoord.x);
    float block = floor(frame / frames);
    gl_FragColor = vec4(floor((frame - block * frames) / iTexSize), block, 0., 0.);
}
)";
const char* const kRowAndBlockFromSums = R"(#version 130
uniform sampler2D iSynthSum;
vec2 bytesOf(float word) { return vec2(mod(word, 256.), floor(word / 256.)) / 255.; }
void main()
{
    vec2 sums = texelFetch(iSynthSum, ivec2(gl_FragCoord.xy), 0).xy;
    gl_FragColor = vec4(bytesOf(sums.x), bytesOf(sums.y));
}
)";

LoadedRun loadAndDraw(const SynthesizerSources& synth = {kRowAndBlockSynth, {}, {}}) {
  runLoaderWithSynthSources(synth);
  LoadedRun run;
  run.sideBySide = loadPhaseTimes().sideBySide;
  run.words.assign(sampleBuffer(), sampleBuffer() + 2 * static_cast<size_t>(soundTotalFrames()));
  // A frame of each scene, and one with the title card.
  for (double t : {0.0, 12.0, 40.0, 80.0}) {
    setFrameTime(t);
    drawFrame();
    std::vector<uint8_t> pixels(static_cast<size_t>(runSettings.width) * runSettings.height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadPixels(0, 0, runSettings.width, runSettings.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    run.frames.push_back(pixels);
  }
  return run;
}

TEST_F(Loader, ProgramsBuiltSideBySideGiveTheSameWordsAndPictures) {
  if (driverDiskCacheOff()) GTEST_SKIP() << "the driver's disk cache is off: nothing is built side by side";
  chooseBlockSize(0);  // 128 x 128: the synthesizer drawn into a strip, 270 blocks
  const LoadedRun alone = loadAndDraw();
  EXPECT_FALSE(alone.sideBySide);

  resetShaderRegistry();
  resetLoadProgress();
  resetPlayback();
  screens.clear();
  setSharedGlContextMaker(headlessSharedContextMaker());
  const LoadedRun beside = loadAndDraw();
  const size_t besideScreens = screens.size();
  setSharedGlContextMaker(nullptr);

  EXPECT_TRUE(beside.sideBySide);
  EXPECT_NE(sideBySideSynthesizer(), 0u);  // linked by a worker, used by the renderer
  ASSERT_EQ(beside.words.size(), alone.words.size());
  EXPECT_TRUE(beside.words == alone.words);
  ASSERT_EQ(beside.frames.size(), alone.frames.size());
  for (size_t f = 0; f < alone.frames.size(); ++f) EXPECT_TRUE(beside.frames[f] == alone.frames[f]) << "frame " << f;
  // Every step's screen is there, the waits' screens besides.
  EXPECT_GE(besideScreens, stepScreens().size());
}

TEST_F(Loader, ASplitSynthesizerBuiltSideBySideGivesTheWholeOnesWords) {
  if (driverDiskCacheOff()) GTEST_SKIP() << "the driver's disk cache is off: nothing is built side by side";
  chooseBlockSize(1);  // 256 x 256
  const SynthesizerSources split = {kRowAndBlockSynth, kRowAndBlockSums, kRowAndBlockFromSums};
  // Built here, one after the other, the synthesizer stays whole.
  const LoadedRun alone = loadAndDraw(split);
  EXPECT_FALSE(alone.sideBySide);

  resetShaderRegistry();
  resetLoadProgress();
  resetPlayback();
  setSharedGlContextMaker(headlessSharedContextMaker());
  const LoadedRun beside = loadAndDraw(split);
  setSharedGlContextMaker(nullptr);

  EXPECT_TRUE(beside.sideBySide);
  EXPECT_NE(sideBySideSynthesizer(kSynthesizerBuild), 0u);  // both parts linked by workers
  EXPECT_NE(sideBySideSynthesizer(kSecondSynthesizerBuild), 0u);
  ASSERT_EQ(beside.words.size(), alone.words.size());
  EXPECT_TRUE(beside.words == alone.words);
  // And the words are the rows and blocks, not merely equal.
  const size_t perBlock = 256 * 256;
  ASSERT_GT(beside.words.size(), 2 * perBlock * 2);
  const size_t n = perBlock + 256 * 37 + 5;  // block 1, row 37
  EXPECT_EQ(beside.words[2 * n], static_cast<int16_t>(37 - 32768));
  EXPECT_EQ(beside.words[2 * n + 1], static_cast<int16_t>(1 - 32768));
}

// Contexts that are made but can never be made current on a worker.
int unusableContext = 0;
void* makeUnusableContext() { return &unusableContext; }
bool neverCurrent(void*) { return false; }
void releaseNothing(void*) {}
const SharedGlContextMaker kUnusableContexts = {makeUnusableContext, neverCurrent, releaseNothing};

TEST_F(Loader, WorkersThatCannotStartLeaveTheBuildsToTheLoader) {
  if (driverDiskCacheOff()) GTEST_SKIP() << "the driver's disk cache is off: nothing is built side by side";
  chooseBlockSize(0);
  const LoadedRun alone = loadAndDraw();

  resetShaderRegistry();
  resetLoadProgress();
  resetPlayback();
  setSharedGlContextMaker(&kUnusableContexts);
  const LoadedRun fallen = loadAndDraw();
  setSharedGlContextMaker(nullptr);

  EXPECT_TRUE(fallen.sideBySide);  // started, then every build fell back
  EXPECT_EQ(sideBySideSynthesizer(), 0u);
  EXPECT_TRUE(fallen.words == alone.words);
  ASSERT_EQ(fallen.frames.size(), alone.frames.size());
  for (size_t f = 0; f < alone.frames.size(); ++f) EXPECT_TRUE(fallen.frames[f] == alone.frames[f]) << "frame " << f;
}

}  // namespace

// The window's swap and poll, replaced by a recorder of the loading screen just drawn.
int swapAndPoll() {
  ScreenRecord record{};
  record.progress = loadProgress();
  glGetIntegerv(GL_CURRENT_PROGRAM, &record.currentProgram);
  record.loadingProgram = shaderPrograms[kLoadingScreenProgram].handle;
  record.shownProgress =
      uniformValue(static_cast<GLuint>(record.currentProgram),
                   uniformLocation(shaderPrograms[kLoadingScreenProgram], Uniform::Progress));
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &record.framebuffer);
  glGetIntegerv(GL_VIEWPORT, record.viewport);
  for (const ShaderUnit& unit : shaderUnits) record.compiledUnits += unit.handle != 0 ? 1 : 0;
  for (const ShaderProgram& program : shaderPrograms) {
    record.linkedPrograms += program.handle != 0 ? 1 : 0;
  }
  record.sceneFramebuffer = sceneTarget().framebuffer;
  record.textTexture = textDataTexture();
  screens.push_back(record);
  return pollAnswer;
}
