// Files written whole under their name: what a replaced file keeps, how long a name may be,
// and what the unfinished file is called while it is written.
#include "tools/files/atomic_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Hidden names count too, so a leftover unfinished file shows up whatever it is called. The order
// is whatever readdir gives, so compare whole lists only when at most one name is expected. A
// folder that cannot be opened reads as empty.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class AtomicFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "atomic-file-XXXXXX";
    // mkdtemp overwrites the six X's in place, so afterwards the pattern itself is the folder's
    // path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so whatever a test left goes first.
    for (const std::string& name : entries(folder_)) unlink((folder_ + "/" + name).c_str());
    rmdir(folder_.c_str());
  }
  // The && chain stops at the first step that fails, so nothing is committed after a failed open
  // or write.
  bool writeWhole(const std::string& path, const std::string& text) {
    AtomicFile file;
    std::string error;
    return file.open(path, &error) && file.write(text.data(), text.size(), &error) && file.commit(&error);
  }
  std::string folder_;
};

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissions) {
  // 0444 has no write bit: for an ordinary user, opening the old file for writing would fail, so
  // the second write has to put a new file in its place.
  for (mode_t mode : {0600, 0640, 0755, 0444}) {
    SCOPED_TRACE(mode);
    const std::string path = folder_ + "/kept.wav";
    ASSERT_TRUE(writeWhole(path, "before"));
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(writeWhole(path, "after"));
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
    EXPECT_EQ(contents(path), "after");
    unlink(path.c_str());
  }
  // A new file gets what a plain create would: 0666 less the umask.
  const mode_t mask = umask(022);
  const std::string fresh = folder_ + "/fresh.png";
  ASSERT_TRUE(writeWhole(fresh, "new"));
  umask(mask);
  struct stat status {};
  ASSERT_EQ(stat(fresh.c_str(), &status), 0);
  // 0666 with the bits of 022 taken away is 0644.
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST_F(AtomicFileTest, NamesUpToTheLongestTheFolderTakesAreWritten) {
  // A name of 255 bytes leaves no room for additions, so an unfinished name made by lengthening
  // the final one would be refused here.
  for (size_t length : {200u, 243u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".wav";
    ASSERT_TRUE(writeWhole(folder_ + "/" + name, "sound"));
    EXPECT_EQ(entries(folder_), std::vector<std::string>{name});
    unlink((folder_ + "/" + name).c_str());
  }
  // One longer than a name can be is refused with the reason, and nothing is left.
  AtomicFile file;
  std::string error;
  const std::string tooLong = folder_ + "/" + std::string(256, 'n');
  // Either step may refuse the name; commit is tried only when open succeeded.
  EXPECT_TRUE(!file.open(tooLong, &error) || !file.commit(&error));
  EXPECT_NE(error.find("File name too long"), std::string::npos) << error;
  EXPECT_TRUE(entries(folder_).empty());
}

TEST_F(AtomicFileTest, TheUnfinishedFileSaysWhatItIsAndGoesWhenAbandoned) {
  AtomicFile file;
  std::string error;
  ASSERT_TRUE(file.open(folder_ + "/song.wav", &error)) << error;
  ASSERT_TRUE(file.write("x", 1, &error));
  const std::vector<std::string> during = entries(folder_);
  ASSERT_EQ(during.size(), 1u);
  // rfind from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(during[0].rfind(kUnfinishedFilePrefix, 0), 0u) << during[0];
  EXPECT_EQ(file.writingPath(), folder_ + "/" + during[0]);
  file.abandon();
  EXPECT_TRUE(entries(folder_).empty());
}

}  // namespace
