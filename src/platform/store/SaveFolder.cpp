#include "platform/store/SaveFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files/RegularFile.h"

namespace {

constexpr const char* PROBE_FILE = "ondrix.probe";

void closeQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace

SaveFolder::~SaveFolder() {
  // Closing this descriptor gives up the flock, so the lock lasts as long as this object.
  closeQuietly(lockFd_);
  closeQuietly(fd_);
}

int SaveFolder::fd(bool create) {
  // A failed open leaves fd_ at -1, so the next call tries again instead of remembering the
  // failure.
  if (fd_ >= 0) return fd_;
  if (create) {
    std::error_code ec;
    std::filesystem::create_directories(path_, ec);
    // A folder that exists already is no error; anything else the open says.
  }
  // O_DIRECTORY refuses a FIFO or a device standing at the path before
  // opening it, so nothing blocks.
  fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  return fd_;
}

std::string SaveFolder::describe(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    case EROFS:
      return "the folder is read-only";
    case EACCES:
    case EPERM:
      return "writing there is not allowed";
    case ENOENT:
      return "the folder is gone";
    case ENOTDIR:
      return "it is not a folder";
    case EIO:
      return "the disk failed";
    default: {
      std::string text = std::strerror(err);
      if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
      return text;
    }
  }
}

bool SaveFolder::open(std::string& why) {
  if (path_.empty()) {
    why = "is not set (there is no user data folder: give --save-dir)";
    return false;
  }
  if (fd(true) >= 0) return true;
  // Kept now because the stat below may overwrite it; stat only serves to name what stands at the
  // path when it is not a folder.
  int err = errno;
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    why = std::string("is ") + RegularFile::kindOf(st.st_mode) + ", not a folder";
  else
    why = "can not be opened: " + describe(err);
  return false;
}

bool SaveFolder::probeWrite(std::string& why) {
  int dir = fd(true);
  if (dir < 0) return open(why);
  // A probe left by a crash is removed first.
  ::unlinkat(dir, PROBE_FILE, 0);
  // O_EXCL makes the open fail if anything still bears the name, so the probe is a new file and
  // not an existing one written over.
  int probe = ::openat(dir, PROBE_FILE, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  int err = probe < 0 ? errno : 0;
  if (probe >= 0) {
    ssize_t n;
    do n = ::write(probe, "{}", 2);
    while (n < 0 && errno == EINTR);
    // A short write sets no errno; fewer than 2 bytes written is reported as a full disk.
    if (n != 2) err = n < 0 ? errno : ENOSPC;
    // A close can report a write error late. It counts only if nothing failed earlier, so the
    // first cause is the one told.
    if (::close(probe) != 0 && !err) err = errno;
    ::unlinkat(dir, PROBE_FILE, 0);
  }
  if (!err) return true;
  why = "can not keep the game's files: " + describe(err);
  return false;
}

SaveFolder::Lock SaveFolder::lock(std::string& why) {
  if (lockFd_ >= 0) return Lock::Taken;
  int dir = fd(true);
  if (dir < 0) {
    why = "can not be opened: " + describe(errno);
    return Lock::Failed;
  }
  // Never through a link; close-on-exec, so that a program the game starts
  // (a browser) does not go on holding the lock after the game has ended.
  constexpr int SAFE = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::openat(dir, LOCK_FILE, O_RDWR | O_CREAT | SAFE, 0600);
  int err = errno;
  // flock needs no write access: a lock file made read-only still locks.
  if (fd < 0 && err != ELOOP) fd = ::openat(dir, LOCK_FILE, O_RDONLY | SAFE);
  if (fd < 0) {
    why = err == ELOOP ? std::string("holds a link named ") + LOCK_FILE
          : errno == ENOENT
              ? std::string("can not hold its lock file ") + LOCK_FILE + ": " + describe(err)
              : std::string("holds ") + LOCK_FILE + ", which can not be opened: " + describe(err);
    return Lock::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = std::string("holds ") + LOCK_FILE + ", which is " + RegularFile::kindOf(st.st_mode) +
          ", not a file";
    return Lock::Failed;
  }
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Lock::Held;
    why = "can not be locked: " + describe(err);
    return Lock::Failed;
  }
  lockFd_ = fd;
  return Lock::Taken;
}
