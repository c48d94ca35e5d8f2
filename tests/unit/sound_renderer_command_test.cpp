// `ombrevalisse-render soundtrack` refuses bad arguments with a usage message and exit
// code 2, before it touches GL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/commands/soundtrack_command.h"

namespace {

int runWith(std::vector<std::string> args, std::string* stderrText) {
  args.insert(args.begin(), "soundtrack");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  const int code = runSoundtrackCommand(static_cast<int>(argv.size()), argv.data());
  *stderrText = testing::internal::GetCapturedStderr();
  return code;
}

}  // namespace

TEST(SoundtrackCommand, BadArgumentsGetUsageAndExitCode2) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--block", "512"},
      {"--out", "song.wav"},
      {"--block", "300", "--out", "song.wav"},
      {"--block", "64", "--out", "song.wav"},
      {"--block", "five", "--out", "song.wav"},
      {"--block", "512", "--out"},
      {"--block"},
      {"--block", "512", "--out", "song.wav", "--loud"},
      {"--mute", "--mute", "--out", "song.wav"},
      {"--block", "512", "--compare"},
      {"--block", "512", "--mute"},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    std::string err;
    EXPECT_EQ(runWith(args, &err), 2);
    EXPECT_NE(err.find("usage: ombrevalisse-render soundtrack --block S [--mute] [--out FILE.wav]"), std::string::npos)
        << err;
  }
}

TEST(SoundtrackCommand, AReferenceThatCannotBeComparedIsSaidBeforeAnyRendering) {
  // Both refused with exit code 1 before a GL context is made (no synthesis runs).
  const std::string missing = testing::TempDir() + "soundtrack_command_missing.wav";
  std::string err;
  EXPECT_EQ(runWith({"--block", "512", "--compare", missing}, &err), 1);
  EXPECT_NE(err.find("cannot open " + missing), std::string::npos) << err;
}

TEST(SoundtrackCommand, WritesTheSongsHundredSecondsUnlessAskedForTheWholeBuffer) {
  for (int side : {128, 256, 512, 1024}) {
    EXPECT_EQ(soundtrackFrameCount(side, false), 4410000) << side;
  }
  EXPECT_EQ(soundtrackFrameCount(128, true), 4423680);
  EXPECT_EQ(soundtrackFrameCount(512, true), 4456448);
  EXPECT_EQ(soundtrackFrameCount(1024, true), 5242880);
}
