// `ombrevalisse-render soundtrack` refuses bad arguments with a usage message and exit
// code 2, before it touches GL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/commands/soundtrack_command.h"

namespace {

// Calls the soundtrack command inside the test process and checks its exit code together with what
// it prints to stderr. runWith turns a list of strings into the argc and argv form the command
// takes, and captures stderr around that one call. Bad command lines must give 2, while a
// well-formed line whose reference file cannot be opened must give 1. The frame count and the
// block span parser are called directly, so their numbers are checked without running the command.
int runWith(std::vector<std::string> args, std::string* stderrText) {
  // The command expects its own name as argv[0]. The insert has to come before the pointers are
  // taken, because it moves the strings.
  args.insert(args.begin(), "soundtrack");
  std::vector<char*> argv;
  // The pointers lead into args, the function's own copy, so the text is writable and lives until
  // the return.
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  const int code = runSoundtrackCommand(static_cast<int>(argv.size()), argv.data());
  *stderrText = testing::internal::GetCapturedStderr();
  return code;
}

}  // namespace

TEST(SoundtrackCommand, BadArgumentsGetUsageAndExitCode2) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Some rows sit right at a limit: 128 has blocks 0 to 269, so 270 is the first one refused.
  // 0x200 would be 512 in hexadecimal, yet it is refused. The 5-4 row gives no --block, so its
  // message also pins 512 as the default size.
  const std::vector<Case> cases = {
      {{}, "--out or --compare is required"},
      {{"--block", "512"}, "--out or --compare is required"},
      {{"--block", "512", "--mute"}, "--out or --compare is required"},
      {{"--block", "512", "--compare"}, "--compare"},
      {{"--block", "300", "--out", "song.wav"}, "--block needs 128, 256, 512 or 1024"},
      {{"--block", "64", "--out", "song.wav"}, "--block needs 128, 256, 512 or 1024"},
      {{"--block", "five", "--out", "song.wav"}, "--block needs 128, 256, 512 or 1024"},
      {{"--block", "0x200", "--out", "song.wav"}, "--block needs 128, 256, 512 or 1024"},
      {{"--block", "512", "--out"}, "--out"},
      {{"--block"}, "--block"},
      {{"--block", "512", "--out", "song.wav", "--loud"}, "unknown option --loud"},
      {{"--mute", "--mute", "--out", "song.wav"}, "--mute is given more than once"},
      {{"--mute=2", "--out", "song.wav"}, "--mute takes no value"},
      {{"--mute=0", "--out", "song.wav"}, "--mute takes no value"},
      {{"--whole-buffer=true", "--out", "song.wav"}, "--whole-buffer takes no value"},
      {{"--out", "song.mp3"}, "--out needs a file name ending in .wav, not .mp3"},
      {{"--out", "song"}, "--out needs a file name ending in .wav"},
      {{"--block", "128", "--blocks", "270", "--out", "song.wav"},
       "--blocks needs N or FIRST-LAST, blocks from 0 to 269 at block size 128"},
      {{"--blocks", "5-4", "--out", "song.wav"},
       "--blocks needs N or FIRST-LAST, blocks from 0 to 16 at block size 512"},
      {{"--blocks", "1-2", "--whole-buffer", "--out", "song.wav"}, "--blocks and --whole-buffer exclude each other"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    std::string err;
    EXPECT_EQ(runWith(c.args, &err), 2);
    // Prefix and message are searched as one string, so the message must follow the command's name
    // directly.
    EXPECT_NE(err.find(std::string("ombrevalisse-render soundtrack: ") + c.message), std::string::npos) << err;
    EXPECT_NE(err.find("usage: ombrevalisse-render soundtrack [--block S] [--mute] [--out FILE.wav]"), std::string::npos)
        << err;
  }
}

TEST(SoundtrackCommand, WritesTheSongsHundredSecondsUnlessAskedForTheWholeBuffer) {
  for (int side : {128, 256, 512, 1024}) {
    // 100 s at 44100 frames per second are 4410000 frames, whatever the block size.
    EXPECT_EQ(soundtrackFrameCount(side, false), 4410000) << side;
  }
  // Whole blocks hold more than the song: 270 blocks of 128 * 128 frames are 4423680, which is
  // 13680 past the 100 seconds.
  EXPECT_EQ(soundtrackFrameCount(128, true), 4423680);
  EXPECT_EQ(soundtrackFrameCount(512, true), 4456448);
  EXPECT_EQ(soundtrackFrameCount(1024, true), 5242880);
}

TEST(SoundtrackCommand, ReadsABlockSpanWithinTheBlockCount) {
  struct Case {
    const char* text;
    bool valid;
    int first;
    int last;
  };
  // 17 blocks, as at block size 512.
  const Case cases[] = {
      {"0", true, 0, 0},     {"16", true, 16, 16}, {"3-5", true, 3, 5},   {"0-16", true, 0, 16}, {"7-7", true, 7, 7},
      {"17", false, 0, 0},   {"-1", false, 0, 0},  {"5-4", false, 0, 0},  {"3-17", false, 0, 0}, {"3-", false, 0, 0},
      {"-3", false, 0, 0},   {"3--4", false, 0, 0}, {"1-2-3", false, 0, 0}, {"", false, 0, 0},  {"a-b", false, 0, 0},
      {"2 - 3", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto span = parseSoundBlockSpan(c.text, 17);
    // A wrong verdict ends the test here, before the span could be read while empty. Refused rows
    // carry 0, 0 just to fill the fields.
    ASSERT_EQ(span.has_value(), c.valid);
    if (!span) continue;
    EXPECT_EQ(span->first, c.first);
    EXPECT_EQ(span->last, c.last);
  }
}

TEST(SoundtrackCommand, AReferenceThatCannotBeComparedIsSaidBeforeAnyRendering) {
  // Both refused with exit code 1 before a GL context is made (no synthesis runs).
  const std::string missing = testing::TempDir() + "soundtrack_command_missing.wav";
  std::string err;
  // The arguments themselves are in order, so the failure is 1 and not the 2 of a usage mistake.
  EXPECT_EQ(runWith({"--block", "512", "--compare", missing}, &err), 1);
  EXPECT_NE(err.find("cannot open " + missing), std::string::npos) << err;
}
