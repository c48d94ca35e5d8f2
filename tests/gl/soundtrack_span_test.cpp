// `ombrevalisse-render soundtrack --blocks FIRST-LAST`: the frames of those blocks alone, the
// words the renderer gives for them, and a comparison against a reference of that span.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound_renderer.h"
#include "base/run_settings.h"
#include "tests/gl/harness/tool_runs.h"
#include "tools/commands/soundtrack_command.h"
#include "tools/files/wav_reader.h"
#include "tools/files/wav_writer.h"

TEST(SoundtrackSpan, WritesTheSpansFramesAsTheRendererGivesThem) {
  const std::string scratch = makeScratchFolder("soundtrack-span");
  ASSERT_FALSE(scratch.empty());
  // Blocks 2 and 3 at 128 (0.74 to 1.49 s, where the opening pad sounds).
  const std::string path = scratch + "/span.wav";
  const CommandRun run =
      runInProcess(runSoundtrackCommand, "soundtrack", {"--block", "128", "--blocks", "2-3", "--out", path});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("of blocks 2 to 3: 32768 frames from frame 32768, as 16-bit words"), std::string::npos)
      << run.out;
  WavSamples written;
  std::string error;
  ASSERT_TRUE(readWav(path, &written, &error)) << error;
  ASSERT_EQ(written.channels, 2);
  ASSERT_EQ(written.samples.size(), 2u * 32768u);

  // The same blocks drawn here, each through the renderer alone: the words must be theirs,
  // frame for frame.
  setSoundBlockSide(runSettings, 128);
  runSettings.mute = 0;
  setUpSoundRenderer();
  renderSoundBlock(2);
  renderSoundBlock(3);
  const int16_t* blocks = sampleBuffer() + 2 * 2 * 16384;
  const std::vector<int16_t> expected(blocks, blocks + 2 * 32768);
  EXPECT_EQ(written.samples, expected);
  int loudest = 0;
  for (int16_t word : expected) loudest = std::max(loudest, std::abs(static_cast<int>(word)));
  EXPECT_GT(loudest, 1000);  // the span is sound, not silence

  // Compared with itself it is within the tolerance; with one word moved the frame is named
  // in the song's count.
  const CommandRun same =
      runInProcess(runSoundtrackCommand, "soundtrack", {"--block", "128", "--blocks", "2-3", "--compare", path});
  EXPECT_EQ(same.exitCode, 0) << same.err;
  std::vector<int16_t> changed = written.samples;
  changed[2 * 100 + 1] = static_cast<int16_t>(changed[2 * 100 + 1] + 40);
  ASSERT_TRUE(writeWav(scratch + "/changed.wav", changed.data(), 32768, 44100, 2, &error)) << error;
  const CommandRun off = runInProcess(runSoundtrackCommand, "soundtrack",
                                      {"--block", "128", "--blocks", "2-3", "--compare", scratch + "/changed.wav"});
  EXPECT_EQ(off.exitCode, kBeyondToleranceExitCode) << off.out;
  EXPECT_NE(off.out.find("largest difference first at frame 32868 (0.74531 s), right channel"), std::string::npos)
      << off.out;
  removeFolder(scratch);
}
