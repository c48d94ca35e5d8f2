// `ombrevalisse-render video` refuses bad arguments with one line naming the problem, a
// usage line and exit code 2 (an unwritable place: exit code 1), before it touches GL, and
// leaves no file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tools/commands/video_command.h"

namespace {

// Feeds the video command one bad command line after another and checks three things for each: the
// exit code, the message on stderr, and that the temporary folder is still empty. The folder is
// made once and shared by the rows, so something left behind by one row would also fail those
// after it. Rows with code 2 must print the usage line as well; rows with code 1 are places that
// cannot be written.
struct Case {
  std::vector<std::string> args;
  int exitCode;
  const char* message;
};

// Lists a folder without its "." and ".." entries, in whatever order the system returns them. A
// folder that cannot be opened gives an empty list too.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    }
    closedir(dir);
  }
  return names;
}

TEST(VideoCommand, BadArgumentsGiveOneClearLineAndNoFile) {
  std::string pattern = testing::TempDir() + "video-args-XXXXXX";
  // mkdtemp replaces the six X's inside pattern itself, so the folder's name can be copied only
  // after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string folder = pattern;
  const std::string mp4 = folder + "/v.mp4";
  // Several rows sit just past a limit: 241 fps, 8194 pixels, crf 52. From 99.9999995 to 100 at 1
  // fps is 0.0000005 of a frame, so no frame is left. One of those two rows gives no --to, and its
  // message shows that the end defaults to 100.
  const std::vector<Case> cases = {
      {{}, 2, "give either --out FILE or --frames DIR"},
      {{"--out", mp4, "--frames", folder + "/seq"}, 2, "give either --out FILE or --frames DIR"},
      {{"--out", mp4, "--fps", "0"}, 2, "--fps needs a whole number from 1 to 240"},
      {{"--out", mp4, "--fps=241"}, 2, "--fps needs a whole number from 1 to 240"},
      {{"--out", mp4, "--fps", "29.97"}, 2, "--fps needs a whole number from 1 to 240"},
      {{"--out", mp4, "--size", "0x0"}, 2, "--size needs WxH, each side from 1 to 8192"},
      {{"--out", mp4, "--size", "8194x4096"}, 2, "--size needs WxH, each side from 1 to 8192"},
      {{"--out", mp4, "--size", "161x90"}, 2, "--size needs even sides for H.264"},
      {{"--out", mp4, "--from", "30", "--to", "30"}, 2, "--from must be before --to"},
      {{"--out", mp4, "--from", "40", "--to", "30"}, 2, "--from must be before --to"},
      {{"--out", mp4, "--fps", "1", "--from", "99.9999995", "--to", "100"}, 2,
       "--from 99.9999995 --to 100 holds no frame at 1 fps"},
      {{"--frames", folder + "/seq", "--fps", "1", "--from", "99.9999995"}, 2,
       "--from 99.9999995 --to 100 holds no frame at 1 fps"},
      {{"--out", mp4, "--from", "-1"}, 2, "--from needs a time from 0 to 100"},
      {{"--out", mp4, "--to", "100.5"}, 2, "--to needs a time from 0 to 100"},
      {{"--out", mp4, "--to", "ten"}, 2, "--to needs a time from 0 to 100"},
      {{"--out", folder + "/v.avi"}, 2, "--out needs a file name ending in .mp4 or .mkv, not .avi"},
      {{"--out", folder + "/v"}, 2, "--out needs a file name ending in .mp4 or .mkv"},
      {{"--out", mp4, "--codec", "ffv1"}, 2, "--codec ffv1 needs a .mkv file"},
      {{"--out", folder + "/v.mkv", "--codec", "vp9"}, 2, "--codec needs h264 or ffv1"},
      {{"--out", folder + "/v.mkv", "--codec", "ffv1", "--crf", "10"}, 2, "--crf applies to H.264"},
      {{"--out", mp4, "--crf", "52"}, 2, "--crf needs a whole number from 0 to 51"},
      {{"--frames", folder + "/seq", "--crf", "10"}, 2, "--codec and --crf apply to a video file"},
      {{"--out", mp4, "--fsaa", "2"}, 2, "--fsaa needs 1, 4, 9, 16, 25 or 36"},
      {{"--out", mp4, "--block", "100"}, 2, "--block needs 128, 256, 512 or 1024"},
      {{"--out", mp4, "--loud"}, 2, "unknown option --loud"},
      {{"--out", mp4, "--loud=yes"}, 2, "unknown option --loud"},
      {{"--out", mp4, "extra"}, 2, "unexpected argument \"extra\""},
      {{"--out", mp4, "--fps", "30", "--fps", "60"}, 2, "--fps is given more than once"},
      {{"--out", mp4, "--fps"}, 2, "--fps"},
      {{"--out", "/nonexistent-folder/v.mp4"}, 1, "cannot write /nonexistent-folder/v.mp4: No such file or directory"},
      {{"--out", folder}, 2, "--out needs a file name ending in .mp4 or .mkv"},
      {{"--frames", "/nonexistent-folder/seq"}, 1, "cannot make the folder /nonexistent-folder/seq"},
  };
  for (const Case& c : cases) {
    // The table is const while argv needs writable text, so each row works on a copy.
    std::vector<std::string> args = c.args;
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    // Comes before the pointers are collected, since inserting at the front moves the strings and
    // would leave them dangling.
    args.insert(args.begin(), "video");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    const int code = runVideoCommand(static_cast<int>(argv.size()), argv.data());
    // Ends the capture within the row, because googletest allows one stderr capture at a time.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.exitCode);
    EXPECT_NE(err.find(std::string("ombrevalisse-render video: ") + c.message), std::string::npos) << err;
    if (c.exitCode == 2) {
      EXPECT_NE(err.find("usage: ombrevalisse-render video "), std::string::npos) << err;
    }
    // Checked inside the loop, so the trace names the row that left a file or made the seq folder.
    EXPECT_TRUE(entries(folder).empty());
  }
  // rmdir removes just an empty folder, so anything a failed row left there stays for inspection.
  rmdir(folder.c_str());
}

}  // namespace
