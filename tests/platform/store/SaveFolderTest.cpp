// The save folder as the program checks it at start: one lock per folder
// (a second holder is refused), never through a link, and a folder that
// can not keep the game's files said so in words.
#include "platform/store/SaveFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "support/Mounts.h"
#include "support/SaveTestDir.h"

namespace {

TEST(SaveFolder, OneLockAFolderTheSecondHolderIsRefusedUntilTheFirstGoes) {
  SaveTestDir dir;
  std::string why;
  auto first = std::make_unique<SaveFolder>(dir.file("save"));
  ASSERT_TRUE(first->open(why)) << why;
  EXPECT_EQ(first->lock(why), SaveFolder::Lock::Taken) << why;
  EXPECT_EQ(first->lock(why), SaveFolder::Lock::Taken) << "taking it again is no error";
  SaveFolder second(dir.file("save"));
  EXPECT_EQ(second.lock(why), SaveFolder::Lock::Held);
  first.reset();
  EXPECT_EQ(second.lock(why), SaveFolder::Lock::Taken) << why;
  EXPECT_TRUE(second.locked());
}

// flock needs no write access: a lock file that can only be read still
// locks, for this game and against a second one.
TEST(SaveFolder, AReadOnlyLockFileStillLocks) {
  SaveTestDir dir;
  std::filesystem::create_directories(dir.file("save"));
  std::string lockFile = dir.file("save/ondrix.lock");
  SaveTestDir::write(lockFile, "");
  ::chmod(lockFile.c_str(), 0444);
  // Permission bits do not stop root: a read-only mount of the file does.
  std::optional<TestMount> mount;
  if (::geteuid() == 0) {
    mount.emplace(TestMount::bindFile(lockFile));
    if (!mount->ok() || !mount->setReadOnly(true)) GTEST_SKIP() << mount->why();
  }
  ASSERT_NE(::access(lockFile.c_str(), W_OK), 0) << "the lock file is still writable";
  std::string why;
  SaveFolder first(dir.file("save"));
  ASSERT_TRUE(first.open(why)) << why;
  EXPECT_EQ(first.lock(why), SaveFolder::Lock::Taken) << why;
  SaveFolder second(dir.file("save"));
  EXPECT_EQ(second.lock(why), SaveFolder::Lock::Held);
}

TEST(SaveFolder, TheLockAndTheProbeAreNeverTakenThroughALink) {
  SaveTestDir dir;
  SaveTestDir::write(dir.file("precious"), "precious bytes");
  std::filesystem::create_directories(dir.file("save"));
  std::filesystem::create_symlink(dir.file("precious"), dir.file("save/ondrix.lock"));
  std::filesystem::create_symlink(dir.file("precious"), dir.file("save/ondrix.probe"));
  SaveFolder folder(dir.file("save"));
  std::string why;
  ASSERT_TRUE(folder.open(why));
  EXPECT_EQ(folder.lock(why), SaveFolder::Lock::Failed);
  EXPECT_EQ(why, "holds a link named ondrix.lock");
  EXPECT_TRUE(folder.probeWrite(why)) << why;  // the stale probe goes, a new one is made
  EXPECT_EQ(SaveTestDir::read(dir.file("precious")), "precious bytes");
  EXPECT_FALSE(SaveTestDir::exists(dir.file("save/ondrix.probe")));
}

TEST(SaveFolder, AFolderThatCanNotKeepTheFilesSaysWhy) {
  SaveTestDir dir;
  SaveTestDir::write(dir.file("plain"), "x");
  struct Case {
    std::string path, why;
  };
  for (const Case& c : {Case{dir.file("plain"), "is a file, not a folder"},
                        Case{"/dev/null", "is a character device, not a folder"},
                        Case{"", "is not set (there is no user data folder: give --save-dir)"}}) {
    SaveFolder folder(c.path);
    std::string why;
    EXPECT_FALSE(folder.open(why)) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
  }
  EXPECT_EQ(SaveFolder::describe(ENOSPC), "the disk is full");
  EXPECT_EQ(SaveFolder::describe(EROFS), "the folder is read-only");

  // Read-only, as a mount makes it (permission bits do not stop root).
  std::filesystem::create_directories(dir.file("source"));
  TestMount mount = TestMount::bind(dir.file("source"), dir.file("ro"));
  if (!mount.ok() || !mount.setReadOnly(true)) GTEST_SKIP() << mount.why();
  SaveFolder folder(dir.file("ro"));
  std::string why;
  EXPECT_TRUE(folder.open(why)) << why;
  EXPECT_FALSE(folder.probeWrite(why));
  EXPECT_EQ(why, "can not keep the game's files: the folder is read-only");
  // No lock file can be made there: the file is named, as what can not be had.
  EXPECT_EQ(folder.lock(why), SaveFolder::Lock::Failed);
  EXPECT_EQ(why, "can not hold its lock file ondrix.lock: the folder is read-only");
}

}  // namespace
