// The production synthesizer against recorded output: four 128 x 128 blocks of the song,
// rendered through renderSoundBlock, must hash to exactly the SHA-256 of the words the
// synthesizer produced when these were recorded. Any change to the synthesizer that is meant
// to be only faster must keep every word, so any difference in any word fails here.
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

#include <string>

#include "audio/sound_renderer.h"
#include "base/run_settings.h"
#include "base/load_progress.h"
#include "tests/gl/synth_test_support.h"
#include "tools/files/pcm_digest.h"

namespace {

struct GoldenBlock {
  int block;
  const char* sha256;
};

constexpr GoldenBlock kGoldenBlocks[] = {
    {38, "b5fb77f01c0f9ab7897f7f2fe0b99b66109dc8aa978d856a86405672f8e79043"},
    {59, "c34a4e644f57c3e512f38ce114f179f6a885722f4e8c2621d50a8a3a25d4fa6b"},
    {114, "1c111ccbd0ee8ecf8ed2dc47d6d63de736e9e07be19ca7a511647cc94d75a88d"},
    {190, "0a964bf682e08246825313c36058907dccaacff3110f8dd4573993386c01fa24"},
};

TEST(SynthGoldenBlocks, EveryWordAsRecorded) {
  ensureGlContext();
  const RunSettings saved = runSettings;
  runSettings.soundTextureSize = 128;
  runSettings.samplesPerBlock = 128 * 128;
  runSettings.mute = 0;
  setUpSoundRenderer();
  for (const GoldenBlock& golden : kGoldenBlocks) {
    renderSoundBlock(golden.block);
    const int16_t* words = sampleBuffer() + static_cast<size_t>(golden.block) * 128 * 128 * kSoundChannelCount;
    EXPECT_EQ(pcmSha256Hex(words, 128 * 128 * kSoundChannelCount), golden.sha256) << "block " << golden.block;
  }
  runSettings = saved;
  resetLoadProgress();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace
