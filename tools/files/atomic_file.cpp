#include "tools/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes a new file with a unique name in `folder`; returns its descriptor (or -1 with errno
// set) and its path in *path. The name is short, whatever the target's (a target's name may
// take all 255 bytes a name can have), and says what the file is, should a killed run leave
// it behind.
int createUniqueFile(const std::string& folder, std::string* path) {
  const std::string pattern = folder + "/" + kUnfinishedFilePrefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) *path = name.data();
  return fd;
}

}  // namespace

AtomicFile::~AtomicFile() { abandon(); }

bool AtomicFile::fail(const std::string& what, int errorNumber, std::string* error) {
  if (error) *error = what + ": " + std::strerror(errorNumber);
  abandon();
  return false;
}

bool AtomicFile::open(const std::string& target, std::string* error) {
  abandon();
  target_ = target;
  inPlace_ = false;
  reserved_ = false;
  if (target.empty() || target.back() == '/') return fail("cannot write " + target, EISDIR, error);

  struct stat status {};
  if (stat(target.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return fail("cannot write " + target, EISDIR, error);
    if (!S_ISREG(status.st_mode)) {
      fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd_ < 0) return fail("cannot write " + target, errno, error);
      inPlace_ = true;
      writingPath_ = target;
      return true;
    }
  }
  const bool replacing = stat(target.c_str(), &status) == 0;
  fd_ = createUniqueFile(folderOf(target), &writingPath_);
  if (fd_ < 0) return fail("cannot write " + target, errno, error);
  // mkstemp makes the file private to its owner; give it the permissions of the file it
  // replaces, or those a plain create would (0666 less the umask).
  if (replacing) {
    fchmod(fd_, status.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
  }
  pending_ = true;
  return true;
}

bool AtomicFile::reserve(size_t byteCount, std::string* error) {
  if (fd_ < 0 || inPlace_ || byteCount == 0) return true;
  const int result = posix_fallocate(fd_, 0, static_cast<off_t>(byteCount));
  if (result == 0) reserved_ = true;
  if (result == 0 || result == EOPNOTSUPP || result == EINVAL || result == ENODEV) return true;
  return fail("cannot write " + target_, result, error);
}

bool AtomicFile::write(const void* data, size_t size, std::string* error) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd_, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail("writing " + target_ + " failed", errno, error);
    }
    if (written == 0) return fail("writing " + target_ + " failed", EIO, error);
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool AtomicFile::commit(std::string* error) {
  // A library may have written the file by name and closed its own descriptor; ours still
  // refers to the same file, and the flush covers what it wrote.
  if (fd_ < 0) return fail("writing " + target_ + " failed", EBADF, error);
  if (!inPlace_) {
    // Reserved space beyond what was written is given back.
    if (reserved_) {
      const off_t end = lseek(fd_, 0, SEEK_CUR);
      if (end < 0 || ftruncate(fd_, end) != 0) return fail("writing " + target_ + " failed", errno, error);
    }
    if (fsync(fd_) != 0) return fail("writing " + target_ + " failed", errno, error);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail("writing " + target_ + " failed", errno, error);
  if (inPlace_) return true;
  if (std::rename(writingPath_.c_str(), target_.c_str()) != 0) {
    return fail("cannot write " + target_, errno, error);
  }
  pending_ = false;
  return true;
}

void AtomicFile::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (pending_) {
    ::unlink(writingPath_.c_str());
    pending_ = false;
  }
}

bool checkFolderWritable(const std::string& folder, std::string* error) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) {
    if (error) *error = "cannot write into " + folder + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    if (error) *error = "cannot write into " + folder + ": " + std::strerror(ENOTDIR);
    return false;
  }
  std::string probe;
  const int fd = createUniqueFile(folder, &probe);
  if (fd < 0) {
    if (error) *error = "cannot write into " + folder + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}
