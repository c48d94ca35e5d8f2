// Every command that writes a file, against places that cannot take it: a full disk (a
// small tmpfs filled up; mounted only when running as root), /dev/full, a folder where the
// file should be, and a read-only place. Each must end with exit code 1, a message that
// names the reason, and no file (nor any temporary one) left behind; small files and large.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/gl/harness/tool_runs.h"
#include "tools/commands/frame_command.h"
#include "tools/commands/glyph_sheet_command.h"
#include "tools/commands/soundtrack_command.h"
#include "tools/commands/video_command.h"

namespace {

struct Writer {
  const char* name;
  ToolCommand command;
  const char* commandName;
  std::vector<std::string> args;  // --out FILE is added
  const char* extension;
};

// Small (well under 1 KiB, which once slipped through a buffered stream) and large (far
// beyond any stream buffer) files of every command.
const std::vector<Writer>& writers() {
  static const std::vector<Writer> list = {
      {"small frame", runFrameCommand, "frame", {"--time", "40", "--size", "4x4", "--fsaa", "1"}, ".png"},
      {"large frame", runFrameCommand, "frame", {"--time", "40", "--size", "640x360", "--fsaa", "1"}, ".png"},
      {"small glyph sheet", runGlyphSheetCommand, "glyph-sheet", {"--text-size", "1"}, ".png"},
      {"large glyph sheet", runGlyphSheetCommand, "glyph-sheet", {"--text-size", "12"}, ".png"},
      {"soundtrack", runSoundtrackCommand, "soundtrack", {"--block", "128"}, ".wav"},
      {"small video", runVideoCommand, "video",
       {"--size", "16x16", "--fps", "30", "--from", "50", "--to", "50.03", "--block", "128", "--fsaa", "1"}, ".mp4"},
      {"large video", runVideoCommand, "video",
       {"--size", "320x180", "--fps", "30", "--from", "50", "--to", "50.5", "--block", "128", "--fsaa", "1",
        "--codec", "ffv1"}, ".mkv"},
  };
  return list;
}

struct Place {
  std::string name;
  std::string folder;   // where the file goes ("" for a device path)
  std::string target;   // the file name to give, without extension when `addExtension`
  bool addExtension;
  std::string reason;
};

class WriteFaults : public testing::Test {
 protected:
  void SetUp() override {
    root_ = geteuid() == 0;
    scratch_ = makeScratchFolder("write-faults");
    ASSERT_FALSE(scratch_.empty());
  }
  void TearDown() override {
    for (const std::string& mountPoint : mounts_) umount(mountPoint.c_str());
    removeFolder(scratch_);
  }

  // A tmpfs of `kilobytes`, mounted at a new folder; "" when it cannot be mounted.
  std::string mountTmpfs(const std::string& name, int kilobytes, bool readOnly) {
    const std::string point = scratch_ + "/" + name;
    if (mkdir(point.c_str(), 0777) != 0) return "";
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    if (mount("tmpfs", point.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) != 0) return "";
    mounts_.push_back(point);
    return point;
  }

  bool root_ = false;
  std::string scratch_;
  std::vector<std::string> mounts_;
};

// Fills a file system until it refuses another byte.
void fillUp(const std::string& folder) {
  std::FILE* filler = std::fopen((folder + "/filler").c_str(), "wb");
  ASSERT_NE(filler, nullptr);
  std::setvbuf(filler, nullptr, _IONBF, 0);
  const std::vector<char> block(4096, 'x');
  while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
  }
  std::fputc('x', filler);
  std::fclose(filler);
}

TEST_F(WriteFaults, EveryWriterFailsWithItsReasonAndLeavesNoFile) {
  std::vector<Place> places;
  if (root_) {
    const std::string full = mountTmpfs("full", 256, false);
    ASSERT_FALSE(full.empty()) << "cannot mount a tmpfs";
    fillUp(full);
    places.push_back({"full disk", full, full + "/out", true, "No space left on device"});
    const std::string readOnly = mountTmpfs("read-only", 64, true);
    ASSERT_FALSE(readOnly.empty());
    places.push_back({"read-only place", readOnly, readOnly + "/out", true, "Read-only file system"});
  } else {
    // Without root no file system can be mounted: a folder without write permission stands
    // for the read-only place, and the full disk is left to /dev/full.
    std::printf("[  SKIPPED ] full disk through a small tmpfs: mounting one needs root\n");
    const std::string locked = scratch_ + "/locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    places.push_back({"read-only place", locked, locked + "/out", true, "Permission denied"});
  }
  places.push_back({"/dev/full", "", "/dev/full", false, "No space left on device"});
  const std::string folder = scratch_ + "/a-folder";
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  // The target names an existing folder (given with the writer's extension).
  places.push_back({"a folder", scratch_, folder, false, "Is a directory"});

  for (const Place& place : places) {
    const std::vector<std::string> before = place.folder.empty() ? folderEntries("/dev") : folderEntries(place.folder);
    for (const Writer& writer : writers()) {
      // A video's container is chosen by the file's extension, which a device has not; the
      // full disk stands for a write that fails midway through a video.
      if (place.name == "/dev/full" && writer.command == runVideoCommand) continue;
      SCOPED_TRACE(place.name + ", " + writer.name);
      std::string target = place.target + (place.addExtension ? writer.extension : "");
      if (place.name == "a folder") {
        target = folder + writer.extension;
        ASSERT_EQ(mkdir(target.c_str(), 0777), 0);
      }
      std::vector<std::string> args = writer.args;
      args.push_back("--out");
      args.push_back(target);
      const CommandRun run = runInProcess(writer.command, writer.commandName, args);
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_NE(run.err.find(place.reason), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(target), std::string::npos) << run.err;
      if (place.name == "a folder") {
        EXPECT_TRUE(folderEntries(target).empty());
        std::remove(target.c_str());
      }
      const std::vector<std::string> after =
          place.folder.empty() ? folderEntries("/dev") : folderEntries(place.folder);
      EXPECT_EQ(after, before);
    }
  }
}

}  // namespace
