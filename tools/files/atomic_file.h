// A file that appears under its name only when it is complete: the bytes go to a temporary
// file beside the target, which is flushed to the disk, closed and renamed into place by
// commit(); a file it replaces keeps its permissions. A failed or abandoned write removes the
// temporary file, so nothing half-written is ever left under the requested name (or any
// other).
//
// A target that exists and is not a regular file or a folder (a device such as /dev/null,
// a pipe) is written in place: it cannot be replaced by a rename, and there is nothing
// half-written to remove.
#pragma once

#include <cstddef>
#include <string>

// The temporary files begin so (".ombrevalisse-render-unfinished-" and six characters), in
// the target's folder: a run killed outright leaves one that says what it is.
inline constexpr const char* kUnfinishedFilePrefix = ".ombrevalisse-render-unfinished-";

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // abandons an uncommitted file

  // Creates the temporary file for `target`. False with *error naming the target and the
  // reason (no such folder, permission denied, a folder of that name, ...).
  bool open(const std::string& target, std::string* error);

  // Sets aside `byteCount` bytes on the disk, so that a full disk is found before the work
  // that produces the bytes. Devices and file systems that cannot reserve are let through.
  bool reserve(size_t byteCount, std::string* error);

  // Writes all `size` bytes at the current end. False with *error on any short write.
  bool write(const void* data, size_t size, std::string* error);

  // Where the bytes go until commit: the temporary file (or the device itself), for a
  // library that writes the file by name. Its writes must be finished and closed before
  // commit().
  const std::string& writingPath() const { return writingPath_; }

  // Flushes the bytes to the disk, closes the file with its result checked and renames it
  // to the target. On failure removes the temporary file and says why in *error.
  bool commit(std::string* error);

  // Removes the temporary file (nothing happens once committed).
  void abandon();

 private:
  bool fail(const std::string& what, int errorNumber, std::string* error);

  std::string target_;
  std::string writingPath_;
  int fd_ = -1;
  bool inPlace_ = false;   // a device or pipe, written directly
  bool reserved_ = false;  // space set aside by reserve(), trimmed to the bytes written
  bool pending_ = false;   // a temporary file exists that commit() has not renamed yet
};

// Checks that `folder` exists, is a folder and that a file can be created in it, by
// creating and removing a temporary file there. False with *error naming the reason.
bool checkFolderWritable(const std::string& folder, std::string* error);
