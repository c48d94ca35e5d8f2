// The GPU sound renderer end to end on the headless context: the time each frame of the
// SampleBuffer stands for, the packing and clamping of the samples, mute, the buffer
// layout, the loading progress, and the real synthesizer's silence at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/sound_renderer.h"
#include "base/load_progress.h"
#include "base/run_settings.h"
#include "tests/gl/synth_test_support.h"

namespace {

// A synthesizer whose left sample encodes the frame index its time stands for, taken as
// n = time * 44100 - (S + 1) / 2 (modulo 65536, as the word itself), and whose right sample
// is twice the distance of that value from the nearest integer.
const char* const kFrameIndexSynth = R"glsl(
vec2 mainSynth(float time)
{
    float k = time * iSampleRate - .5 * (iTexSize + 1.);
    float n = floor(k + .5);
    float word = mod(n, 65536.);
    return vec2(2. * (word + .5) / 65535. - 1., 2. * (k - n));
}
)glsl";

// A synthesizer that cycles through fixed sample values, four of them outside -1..1.
const char* const kFixedValuesSynth = R"glsl(
const vec2 kValues[6] = vec2[6](vec2(1.5, -2.), vec2(1., -1.), vec2(0., .5), vec2(-.5, 1.0001),
                                vec2(3.7, -1.25), vec2(.25, -.25));
vec2 mainSynth(float time)
{
    int frame = int(floor(time * iSampleRate - .5 * (iTexSize + 1.) + .5));
    return kValues[frame % 6];
}
)glsl";

// Signed PCM of each value of kFixedValuesSynth after clamping: floor((0.5 + 0.5 s) * 65535)
// less 32768.
const int16_t kFixedValuesPcm[6][2] = {{32767, -32768}, {32767, -32768}, {-1, 16383},
                                       {-16385, 32767}, {32767, -32768}, {8191, -8193}};

// A synthesizer that is silent everywhere.
const char* const kSilentSynth = "vec2 mainSynth(float time) { return vec2(0.); }\n";

// The song with voices that make no sound: the sequencer, gates and sidechain alone.
const char* const kSilentVoices = R"glsl(
void synthVoice(int syn, float f, float vel, float aux, float Bprog, float Bproc,
                float L, float tL, float rel, float _t, inout float _t2, float B,
                float Boff, inout float env, out float voiceL, out float voiceR)
{
    voiceL = 0.;
    voiceR = 0.;
}
void drumVoice(int drum, float vel, float Bprog, float L, float _t, float _t2,
               out float drumL, out float drumR)
{
    drumL = 0.;
    drumR = 0.;
}
)glsl";

std::string probeSynth(const char* mainSynth) {
  return std::string(embedded::synth_globals) + mainSynth + driverEntry();
}

class SynthRenderer : public testing::Test {
 protected:
  void SetUp() override {
    ensureGlContext();
    saved_ = runSettings;
  }
  void TearDown() override {
    runSettings = saved_;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Sets the run's block size and mute, then sets the renderer up with `source`.
  void setUpWith(int side, bool mute, const std::string& source) {
    runSettings.soundTextureSize = static_cast<float>(side);
    runSettings.samplesPerBlock = side * side;
    runSettings.mute = mute ? 1 : 0;
    setUpSoundRendererWithSource(source.c_str());
  }

  // The unsigned word the synthesizer wrote for channel `channel` of frame `frame`.
  static uint16_t synthWord(size_t frame, int channel) {
    return static_cast<uint16_t>(sampleBuffer()[2 * frame + channel] + 32768);
  }

  RunSettings saved_;
};

}  // namespace

TEST_F(SynthRenderer, EveryFrameHoldsTheTimeOfItsIndexPlusHalfABlockSide) {
  struct Row {
    int side;
    std::vector<int> blocks;
  };
  const Row rows[] = {{128, {0, 1, 269}}, {256, {0, 1, 67}}, {512, {0, 1}}, {1024, {0, 4}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.side);
    setUpWith(row.side, false, probeSynth(kFrameIndexSynth));
    const size_t perBlock = static_cast<size_t>(row.side) * row.side;
    for (int block : row.blocks) {
      SCOPED_TRACE(block);
      renderSoundBlock(block);
      size_t wrong = 0, firstWrong = 0;
      for (size_t i = 0; i < perBlock; ++i) {
        const size_t n = block * perBlock + i;
        // The time is single precision: allow the rounding of t and of t * 44100, in samples.
        const double t = (n + (row.side + 1) / 2.0) / 44100.0;
        const double tolerance = 1.5 * std::ldexp(1.0, std::ilogb(t) - 23) * 44100.0 +
                                 std::ldexp(1.0, std::ilogb(t * 44100.0) - 23) + 1e-3;
        const int expected = static_cast<int>(n % 65536);
        const int got = synthWord(n, 0);
        int distance = std::abs(got - expected);
        distance = std::min(distance, 65536 - distance);
        const double offset = (synthWord(n, 1) - 32767.5) / 65535.0;  // k - n
        const bool ok = tolerance < 0.5 ? distance == 0 && std::fabs(offset) <= tolerance : distance <= 1;
        if (!ok && wrong++ == 0) firstWrong = n;
      }
      EXPECT_EQ(wrong, 0u) << "first wrong frame " << firstWrong;
    }
  }
}

TEST_F(SynthRenderer, ChannelsAreClampedBeforePacking) {
  for (int side : {128, 256}) {
    SCOPED_TRACE(side);
    setUpWith(side, false, probeSynth(kFixedValuesSynth));
    renderSoundBlock(0);
    const size_t frames = static_cast<size_t>(side) * side;
    size_t wrong = 0;
    for (size_t n = 0; n < frames; ++n) {
      for (int channel = 0; channel < 2; ++channel) {
        if (sampleBuffer()[2 * n + channel] != kFixedValuesPcm[n % 6][channel] && wrong++ < 5) {
          ADD_FAILURE() << "frame " << n << " channel " << channel << ": " << sampleBuffer()[2 * n + channel];
        }
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST_F(SynthRenderer, MuteGivesSilenceAndUnrenderedFramesStayZero) {
  setUpWith(128, true, probeSynth(kFixedValuesSynth));
  const size_t total = static_cast<size_t>(soundTotalFrames());
  // Muted blocks are not drawn: the synthesizer never comes into use.
  glUseProgram(0);
  renderSoundBlock(0);
  renderSoundBlock(5);
  GLint inUse = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
  EXPECT_EQ(inUse, 0);
  size_t nonZero = 0;
  for (size_t k = 0; k < 2 * total; ++k) nonZero += sampleBuffer()[k] != 0;
  EXPECT_EQ(nonZero, 0u);

  // Without mute the same blocks sound, and the blocks between them are still zero.
  setUpWith(128, false, probeSynth(kFixedValuesSynth));
  renderSoundBlock(0);
  renderSoundBlock(5);
  const size_t perBlock = 16384;
  size_t zeroInRendered = 0, nonZeroElsewhere = 0;
  for (size_t n = 0; n < total; ++n) {
    const bool rendered = n < perBlock || (n >= 5 * perBlock && n < 6 * perBlock);
    const bool zero = sampleBuffer()[2 * n] == 0 && sampleBuffer()[2 * n + 1] == 0;
    if (rendered) zeroInRendered += zero;
    else nonZeroElsewhere += !zero;
  }
  EXPECT_EQ(zeroInRendered, 0u);
  EXPECT_EQ(nonZeroElsewhere, 0u);
}

TEST_F(SynthRenderer, BlockCountBufferLengthAndLoadingProgress) {
  struct Row {
    int side;
    int32_t blocks, totalFrames;
    float progress;
  };
  const Row rows[] = {
      // 0.7500002, 0.7500013, 0.7500001 and 0.7500005 to seven places
      {512, 17, 4456448, 0.75000024f},
      {128, 270, 4423680, 0.75000131f},
      {1024, 5, 5242880, 0.75000006f},
      {256, 68, 4456448, 0.75000048f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.side);
    resetLoadProgress();
    addWidenedProgress(0.225);
    setUpWith(row.side, false, probeSynth(kSilentSynth));
    EXPECT_EQ(loadProgress(), 0.25f);
    EXPECT_EQ(soundBlockCount(), row.blocks);
    EXPECT_EQ(soundTotalFrames(), row.totalFrames);
    for (int b = 0; b < soundBlockCount(); ++b) renderSoundBlock(b);
    EXPECT_EQ(loadProgress(), row.progress);
    // The silent synthesizer's word 32767 is -1 in signed PCM, in every frame of every block.
    size_t other = 0;
    for (int32_t k = 0; k < 2 * soundTotalFrames(); ++k) other += sampleBuffer()[k] != -1;
    EXPECT_EQ(other, 0u);
  }
  resetLoadProgress();
}

TEST_F(SynthRenderer, SongWithoutVoicesIsTheZeroLevel) {
  // The sequencer, the gates and the drum-0 sidechain with silent voices: every word is the
  // zero level, here over the blocks around bar 8 (the first ducking notes) and bar 40.
  const std::string source = std::string(embedded::synth_globals) + embedded::synth_blocks +
                             embedded::synth_sequence + kSilentVoices + embedded::synth_driver;
  setUpWith(128, false, source);
  for (int block : {38, 40, 190}) {
    renderSoundBlock(block);
    size_t other = 0;
    for (size_t k = 2 * 16384 * static_cast<size_t>(block); k < 2 * 16384 * static_cast<size_t>(block + 1); ++k) {
      other += sampleBuffer()[k] != -1;
    }
    EXPECT_EQ(other, 0u) << "block " << block;
  }
}

TEST_F(SynthRenderer, SongSoundsAndEndsOnTheZeroLevel) {
  // The production's synthesizer: a block at 37 s sounds; the last block at 128 x 128
  // covers 99.94 s to 100.31 s, and from bar 56.8 (100.23 s) on every channel is the zero
  // level.
  runSettings.soundTextureSize = 128;
  runSettings.samplesPerBlock = 16384;
  runSettings.mute = 0;
  setUpSoundRenderer();
  auto zeroLevel = [](size_t n) { return sampleBuffer()[2 * n] == -1 && sampleBuffer()[2 * n + 1] == -1; };

  renderSoundBlock(100);
  size_t sounding = 0;
  for (size_t n = 100 * 16384; n < 101 * 16384; ++n) sounding += !zeroLevel(n);
  EXPECT_GT(sounding, 16000u);

  renderSoundBlock(269);
  const size_t silentFrom = static_cast<size_t>(std::ceil(56.8 / 0.5667 * 44100.0 - 64.5)) + 1;
  size_t otherAfter = 0;
  for (size_t n = silentFrom; n < 270 * 16384; ++n) otherAfter += !zeroLevel(n);
  EXPECT_EQ(otherAfter, 0u);
}
