#pragma once

#include <string>

// The save folder, opened once: every file the store makes, replaces or
// sets aside goes through this one handle (openat, renameat, linkat), so a
// name inside it that is a link is never written through, and a folder
// renamed or swapped for a link while the game runs is never followed.
// It also holds the folder's lock: one game at a time per save folder.
class SaveFolder {
 public:
  // The lock file: flock on it, released by the kernel when the process
  // ends however it ends, so that even a SIGKILL leaves no stale lock.
  static constexpr const char* LOCK_FILE = "ondrix.lock";

  explicit SaveFolder(std::string path) : path_(std::move(path)) {}
  ~SaveFolder();
  SaveFolder(const SaveFolder&) = delete;
  SaveFolder& operator=(const SaveFolder&) = delete;

  const std::string& path() const { return path_; }

  // The folder's handle, opened the first time it is asked for (with
  // `create`, the folder and its parents are made first when missing);
  // -1 with errno set while it can not be opened.
  int fd(bool create);

  // The checks of the start, in this order. Each says why it fails as the
  // end of a sentence about the folder ("is a file, not a folder").
  // The folder is made when missing, and opened.
  bool open(std::string& why);
  enum class Lock { Taken, Held, Failed };
  // Takes the folder's lock for the rest of the process. Held: another game
  // has it. Failed: the lock file can not be made.
  Lock lock(std::string& why);
  // A probe of what a save does: a new file is created, written and removed.
  bool probeWrite(std::string& why);
  bool locked() const { return lockFd_ >= 0; }

  // A failure of the folder in a few words, for the player and for the
  // error line: "the disk is full", "the folder is read-only", ...
  static std::string describe(int err);

 private:
  std::string path_;
  int fd_ = -1;
  int lockFd_ = -1;
};
