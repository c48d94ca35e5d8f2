// `ombrevalisse-render soundtrack --compare REF.wav`: the render measured against a
// reference, word by word, with the figures printed and exit code 3 beyond the tolerance.
// The runs are muted (every word silence, nothing drawn), so that the whole song takes no
// synthesis and the references below differ from the render exactly where they are changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gl/harness/tool_runs.h"
#include "tools/commands/soundtrack_command.h"
#include "tools/files/wav_reader.h"
#include "tools/files/wav_writer.h"

namespace {

class SoundtrackCompare : public testing::Test {
 protected:
  void SetUp() override {
    scratch_ = makeScratchFolder("soundtrack-compare");
    ASSERT_FALSE(scratch_.empty());
    const CommandRun record =
        runInProcess(runSoundtrackCommand, "soundtrack", {"--block", "1024", "--mute", "--out", scratch_ + "/ref.wav"});
    ASSERT_EQ(record.exitCode, 0) << record.err;
    std::string error;
    ASSERT_TRUE(readWav(scratch_ + "/ref.wav", &silence_, &error)) << error;
    ASSERT_EQ(silence_.samples.size(), 2u * 4410000u);
  }
  void TearDown() override { removeFolder(scratch_); }

  CommandRun compareWith(const std::vector<int16_t>& samples, size_t frames,
                         const std::vector<std::string>& extra = {}) {
    const std::string path = scratch_ + "/changed.wav";
    std::string error;
    EXPECT_TRUE(writeWav(path, samples.data(), frames, 44100, 2, &error)) << error;
    std::vector<std::string> args = {"--block", "1024", "--mute", "--compare", path};
    args.insert(args.end(), extra.begin(), extra.end());
    return runInProcess(runSoundtrackCommand, "soundtrack", args);
  }

  std::string scratch_;
  WavSamples silence_;
};

}  // namespace

TEST_F(SoundtrackCompare, PrintsTheFiguresAndFailsBeyondTheTolerance) {
  struct Case {
    const char* name;
    size_t every;  // every `every`-th word changed (0: none)
    int steps;
    int exitCode;
    const char* printed;
  };
  const Case cases[] = {
      {"the same words", 0, 0, 0,
       "largest difference 0 steps, 0 of 8820000 words differ, difference RMS -inf dBFS: within tolerance"},
      {"one word 4 steps off", 8820000, 4, 0, "largest difference 4 steps, 1 of 8820000 words differ"},
      {"one word 5 steps off", 8820000, 5, 3, "largest difference 5 steps, 1 of 8820000 words differ"},
      {"every word one step off", 1, 1, 0,
       "largest difference 1 steps, 8820000 of 8820000 words differ, difference RMS -90.3 dBFS: within tolerance"},
      {"every other word 2 steps off", 2, 2, 3,
       "largest difference 2 steps, 4410000 of 8820000 words differ, difference RMS -87.3 dBFS: BEYOND tolerance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> samples = silence_.samples;
    if (c.every != 0) {
      // Silence is word 0, so the change stays far inside the range.
      for (size_t i = c.every - 1; i < samples.size(); i += c.every)
        samples[i] = static_cast<int16_t>(samples[i] + c.steps);
    }
    const CommandRun run = compareWith(samples, 4410000);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.out.find(c.printed), std::string::npos) << run.out;
  }
}

TEST_F(SoundtrackCompare, AReferenceOfOtherFramesIsRefused) {
  std::vector<int16_t> shorter(silence_.samples.begin(), silence_.samples.end() - 2);
  const CommandRun run = compareWith(shorter, 4409999);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("holds 4409999 frames of 2 channels at 44100 Hz; this render is 4410000 stereo frames"),
            std::string::npos)
      << run.err;
  // The whole buffer at block 1024 is longer than the song's 100 s.
  const CommandRun whole = compareWith(silence_.samples, 4410000, {"--whole-buffer"});
  EXPECT_EQ(whole.exitCode, 1);
  EXPECT_NE(whole.err.find("this render is 5242880 stereo frames"), std::string::npos) << whole.err;
}

TEST_F(SoundtrackCompare, WritesTheRenderToo) {
  const CommandRun run =
      runInProcess(runSoundtrackCommand, "soundtrack",
                   {"--block", "1024", "--mute", "--compare", scratch_ + "/ref.wav", "--out", scratch_ + "/again.wav"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(readFileBytes(scratch_ + "/again.wav"), readFileBytes(scratch_ + "/ref.wav"));
}
