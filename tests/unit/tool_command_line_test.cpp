// The built ombrevalisse-render program's command line: help and version on stdout with
// exit code 0, unknown commands and options named, --name=value as well as --name value.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ToolRun {
  int exitCode;
  std::string out;  // stdout
  std::string err;  // stderr
};

// `environment` goes before the command ("NAME=value ...").
ToolRun runTool(const std::string& arguments, const std::string& environment = "") {
  // One file per test process: CTest runs the cases of this file side by side.
  const std::string errPath = testing::TempDir() + "tool_command_line_stderr_" + std::to_string(getpid()) + ".txt";
  const std::string command =
      environment + " '" + OMBREVALISSE_RENDER_PATH + "' " + arguments + " 2>'" + errPath + "'";
  ToolRun run{-1, "", ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (FILE* err = std::fopen(errPath.c_str(), "r")) {
    while ((n = fread(buffer, 1, sizeof buffer, err)) > 0) run.err.append(buffer, n);
    std::fclose(err);
  }
  std::remove(errPath.c_str());
  return run;
}

TEST(ToolCommandLine, HelpAndVersionGoToStdoutWithExitCodeZero) {
  struct Case {
    const char* arguments;
    const char* printed;
  };
  const Case cases[] = {
      {"--help", "commands:"},
      {"-h", "usage: ombrevalisse-render COMMAND [OPTIONS]"},
      {"--version", "ombrevalisse-render 1."},
      {"frame --help", "usage: ombrevalisse-render frame --time T --size WxH"},
      {"video -h", "--frames DIR"},
      {"soundtrack --help", "--whole-buffer"},
      {"glyph-sheet --help", "--text-size S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = runTool(c.arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find(c.printed), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST(ToolCommandLine, MistakesAreNamedWithExitCodeTwo) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"", "ombrevalisse-render: a command is required"},
      {"draw", "ombrevalisse-render: unknown command \"draw\""},
      {"--verbose", "ombrevalisse-render: unknown option --verbose"},
      {"--version extra", "unexpected argument \"extra\""},
      {"frame --time 1 --size 4x4 --out x.png --quality 3", "ombrevalisse-render frame: unknown option --quality"},
      {"frame --time 1 --size 4x4 --out x.png stray", "ombrevalisse-render frame: unexpected argument \"stray\""},
      {"frame --time=1 --time=2 --size=4x4 --out=x.png", "--time is given more than once"},
      {"frame --time=101 --size=4x4 --out=x.png", "--time needs a number from 0 to 100"},
      {"frame --time 1 --size 9000x9000 --out x.png", "each side from 1 to 8192"},
      {"soundtrack --block=300 --out=x.wav", "--block needs 128, 256, 512 or 1024"},
      {"soundtrack --block 512 --mute --mute --out x.wav", "--mute is given more than once"},
      {"glyph-sheet --text-size=0.5 --out=x.png", "--text-size needs a number from 1 to 100"},
      {"glyph-sheet --out x.png", "--text-size is required"},
      // Numbers are decimal; a size may be written with X; a flag takes no value.
      {"frame --time 0x10 --size 4x4 --out x.png", "--time needs a number from 0 to 100"},
      {"frame --time inf --size 4x4 --out x.png", "--time needs a number from 0 to 100"},
      {"frame --time 1 --size 4x4 --fsaa 0x4 --out x.png", "--fsaa needs 1, 4, 9, 16, 25 or 36"},
      {"frame --time 1 --size 0X4 --out x.png", "--size needs WxH"},
      {"video --out x.mp4 --fps 0x1e", "--fps needs a whole number from 1 to 240"},
      {"soundtrack --mute=2 --out x.wav", "--mute takes no value"},
      // The file's name says what is written.
      {"frame --time 1 --size 4x4 --out x.jpg", "--out needs a file name ending in .png, not .jpg"},
      {"glyph-sheet --text-size 4 --out x.gif", "--out needs a file name ending in .png, not .gif"},
      {"soundtrack --out x.mp3", "--out needs a file name ending in .wav, not .mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun run = runTool(c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: ombrevalisse-render"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(ToolCommandLine, ThePlaceIsCheckedBeforeAnythingIsDrawn) {
  // Without any OpenGL to draw with, a command that looked at the place only after drawing
  // would report the missing GL instead.
  const std::string noGl = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent-vendor.json";
  const char* const commands[] = {
      "frame --time 1 --size 8192x8192 --out /nonexistent-folder/x.png",
      "soundtrack --out /nonexistent-folder/x.wav",
      "video --size 64x36 --from 1 --to 2 --out /nonexistent-folder/x.mp4",
  };
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    const ToolRun run = runTool(command, noGl);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write /nonexistent-folder/x."), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("OpenGL"), std::string::npos) << run.err;
  }
  // And the same environment does stop a command at the GL, so the check above can fail.
  const ToolRun drawn = runTool("frame --time 1 --size 4x4 --out " + testing::TempDir() + "gl-less.png", noGl);
  EXPECT_EQ(drawn.exitCode, 1);
  EXPECT_NE(drawn.err.find("no headless OpenGL"), std::string::npos) << drawn.err;
}

}  // namespace
