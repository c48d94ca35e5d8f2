// The production synthesizer against recorded output: four 128 x 128 blocks of the song,
// rendered through renderSoundBlock, against the words recorded in tests/gl/synth_golden
// (scripts/record-synth-golden.sh writes them). Words differ between GPUs anyway, so what a
// change to the synthesizer must keep is the sound: every word within 4 steps and the
// difference's RMS at most -90 dBFS. The whole song is measured the same way by
// `ombrevalisse-render soundtrack --compare`.
//
// Together the blocks sound every track, every synth voice and every drum number:
//   block  38 (bars  8.00- 8.21): the drum-release carry-over into bar 8, the first ducking
//                                  notes, kick-less drums 0, 37, 42; bells, pad, both basses,
//                                  the band-passed saw;
//   block  59 (bars 12.42-12.63): bells, metallic ticks (38), crash (2) and low tom (40);
//   block 114 (bars 24.00-24.21): the melody's first notes, pad, kick (5), hi-hat (6), 40;
//   block 190 (bars 40.00-40.21): the lead, pad an octave up, shaker (44), toms (7, 37),
//                                  snare tail (42), crash and hi-hat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/sound_renderer.h"
#include "audio/synth_program_source.h"
#include "base/load_progress.h"
#include "base/run_settings.h"
#include "embedded_shaders.h"
#include "tests/gl/synth_test_support.h"
#include "tools/files/pcm_comparison.h"

namespace {

constexpr int kGoldenBlocks[] = {38, 59, 114, 190};
constexpr size_t kBlockWords = 128 * 128 * kSoundChannelCount;

// The recorded words of `block`: little-endian signed 16-bit, interleaved stereo.
std::vector<int16_t> recordedWords(int block) {
  const std::string path = std::string(OMBREVALISSE_SYNTH_GOLDEN_DIR) + "/block_" + std::to_string(block) + ".s16";
  std::vector<int16_t> words;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return words;
  unsigned char bytes[2];
  while (std::fread(bytes, 1, 2, file) == 2) {
    words.push_back(static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8)));
  }
  std::fclose(file);
  return words;
}

class SynthGoldenBlocks : public testing::Test {
 protected:
  void SetUp() override {
    ensureGlContext();
    saved_ = runSettings;
    runSettings.soundTextureSize = 128;
    runSettings.samplesPerBlock = 128 * 128;
    runSettings.mute = 0;
  }
  void TearDown() override {
    runSettings = saved_;
    resetLoadProgress();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // The rendered block's words against the recording.
  static PcmDifference renderAndCompare(int block) {
    const std::vector<int16_t> recorded = recordedWords(block);
    EXPECT_EQ(recorded.size(), kBlockWords) << "block " << block << " recording";
    if (recorded.size() != kBlockWords) return PcmDifference{};
    renderSoundBlock(block);
    const int16_t* words = sampleBuffer() + static_cast<size_t>(block) * kBlockWords;
    return comparePcm(words, recorded.data(), kBlockWords);
  }

  RunSettings saved_;
};

}  // namespace

TEST_F(SynthGoldenBlocks, EveryWordWithinToleranceOfTheRecording) {
  setUpSoundRenderer();
  for (int block : kGoldenBlocks) {
    const PcmDifference difference = renderAndCompare(block);
    EXPECT_EQ(difference.compared, kBlockWords) << "block " << block;
    EXPECT_TRUE(withinSoundTolerance(difference)) << "block " << block << ": " << describePcmDifference(difference);
  }
}

TEST_F(SynthGoldenBlocks, AFaintChangeOfAVoiceIsBeyondTolerance) {
  // The pad's second echo tap 2 % quieter (0.38 to 0.3724): a change one barely hears, but
  // not the same sound, so the comparison must reject it.
  std::string voices = embedded::synth_voices;
  const std::string gains = "gains[4] = float[4](1., .38, .14, .055)";
  const size_t at = voices.find(gains);
  ASSERT_NE(at, std::string::npos);
  voices.replace(at, gains.size(), "gains[4] = float[4](1., .3724, .14, .055)");
  const std::string source = std::string(embedded::synth_globals) + embedded::synth_blocks + embedded::synth_sequence +
                             voices + embedded::synth_driver;
  setUpSoundRendererWithSource(songSynthesizerSource(source).c_str());
  const PcmDifference difference = renderAndCompare(114);
  EXPECT_EQ(difference.compared, kBlockWords);
  EXPECT_FALSE(withinSoundTolerance(difference)) << describePcmDifference(difference);
}

TEST_F(SynthGoldenBlocks, TheTwoPartsGiveTheWholeSynthesizersWords) {
  // The synthesizer split for side-by-side builds: the synth tracks' sums cross a float
  // target between its two programs, which must leave every word as the whole one has it.
  setUpSoundRenderer();
  std::vector<int16_t> whole;
  for (int block : kGoldenBlocks) {
    renderSoundBlock(block);
    const int16_t* words = sampleBuffer() + static_cast<size_t>(block) * kBlockWords;
    whole.insert(whole.end(), words, words + kBlockWords);
  }
  const GLuint synthTracks = compileAndLinkSynthesizer(songSynthesizerSource(SynthesizerPart::SynthTracks).c_str());
  const GLuint drumsAndMix = compileAndLinkSynthesizer(songSynthesizerSource(SynthesizerPart::DrumsAndMix).c_str());
  setUpSoundRendererWithParts(synthTracks, drumsAndMix);
  for (size_t i = 0; i < std::size(kGoldenBlocks); ++i) {
    const int block = kGoldenBlocks[i];
    // In two bands, as the loader draws them; the second block as a span of three around it,
    // banded across the first block's edge.
    if (i == 1) {
      const int spanRows = 3 * soundBlockShape().rows;
      drawSoundBlocksRows(block - 1, 3, 0, 24);
      drawSoundBlocksRows(block - 1, 3, 24, spanRows - 24);
      finishSoundBlocks(block - 1, 3);
    } else {
      drawSoundBlockRows(block, 0, 8);
      drawSoundBlockRows(block, 8, soundBlockShape().rows - 8);
      finishSoundBlock(block);
    }
    const int16_t* words = sampleBuffer() + static_cast<size_t>(block) * kBlockWords;
    const PcmDifference difference = comparePcm(words, whole.data() + i * kBlockWords, kBlockWords);
    EXPECT_EQ(difference.compared, kBlockWords) << "block " << block;
    EXPECT_EQ(difference.differing, 0u) << "block " << block << ": " << describePcmDifference(difference);
  }
}

TEST_F(SynthGoldenBlocks, BlocksDrawnAsASpanGiveTheWordsEachGivesAlone) {
  // Small blocks are drawn several at once, one above the other: each block's time and note
  // lists must be those it has alone, wherever it sits in the span (first, inside, last, in a
  // full span and in a shorter one).
  setUpSoundRenderer();
  const int perDraw = soundBlocksPerDraw();
  ASSERT_GT(perDraw, 2) << "blocks of side 128 are drawn several at a time";
  struct Span {
    int first, count;
  };
  const Span spans[] = {{36, 4}, {56, 4}, {114, 2}, {191 - perDraw, perDraw}};
  std::vector<std::vector<int16_t>> alone;
  for (int block : kGoldenBlocks) {
    renderSoundBlock(block);
    const int16_t* words = sampleBuffer() + static_cast<size_t>(block) * kBlockWords;
    alone.emplace_back(words, words + kBlockWords);
  }
  for (const Span& span : spans) renderSoundBlocks(span.first, span.count);
  for (size_t i = 0; i < std::size(kGoldenBlocks); ++i) {
    const int16_t* words = sampleBuffer() + static_cast<size_t>(kGoldenBlocks[i]) * kBlockWords;
    const PcmDifference difference = comparePcm(words, alone[i].data(), kBlockWords);
    EXPECT_EQ(difference.differing, 0u) << "block " << kGoldenBlocks[i] << ": " << describePcmDifference(difference);
  }
}

TEST_F(SynthGoldenBlocks, ABlockSynthesizedAsideLeavesTheSampleBufferAsItWas) {
  // A muted run's buffer is silent; the block drawn aside has the song's words all the same.
  runSettings.mute = 1;
  setUpSoundRenderer();
  renderSoundBlock(38);
  const std::vector<int16_t> aside = synthesizeBlockAside(38);
  ASSERT_EQ(aside.size(), kBlockWords);
  const std::vector<int16_t> recorded = recordedWords(38);
  ASSERT_EQ(recorded.size(), kBlockWords);
  const PcmDifference difference = comparePcm(aside.data(), recorded.data(), kBlockWords);
  EXPECT_TRUE(withinSoundTolerance(difference)) << describePcmDifference(difference);
  const int16_t* words = sampleBuffer() + static_cast<size_t>(38) * kBlockWords;
  EXPECT_EQ(std::count(words, words + kBlockWords, int16_t{0}), static_cast<long>(kBlockWords));
  EXPECT_EQ(runSettings.mute, 1);
  EXPECT_TRUE(synthesizeBlockAside(soundBlockCount()).empty());
}
