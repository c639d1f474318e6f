#include "platform/store/FileKeyValueStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::function<int(FileKeyValueStore::Step)>& faultHook() {
  static std::function<int(FileKeyValueStore::Step)> hook;
  return hook;
}

// Runs before each system step: an injected errno stands for the step's failure.
bool injected(FileKeyValueStore::Step step) {
  if (!faultHook()) return false;
  if (int err = faultHook()(step)) {
    errno = err;
    return true;
  }
  return false;
}

int closeFd(int fd) {
  int r;
  do r = ::close(fd);
  while (r != 0 && errno == EINTR);
  return r;
}

}  // namespace

void FileKeyValueStore::setFaultHook(std::function<int(Step)> hook) {
  faultHook() = std::move(hook);
}

namespace {
// Whether value nests at most `levels` containers deep (a scalar: 0). The
// recursion stops at the bound, so a hostile value can not exhaust the stack.
bool nestsWithin(const nlohmann::json& value, int levels) {
  if (!value.is_structured()) return true;
  if (levels <= 0) return false;
  for (const auto& child : value)
    if (!nestsWithin(child, levels - 1)) return false;
  return true;
}
}  // namespace

bool FileKeyValueStore::isValidRecord(const nlohmann::json& record) {
  if (!record.is_object()) return false;
  for (const auto& [key, entry] : record.items())
    if (!entry.is_object()) return false;
  // Writing walks the record recursively: only a record as shallow as a
  // profile could ever make is kept.
  return nestsWithin(record, MAX_DEPTH);
}

std::optional<nlohmann::json> FileKeyValueStore::parseRecord(std::string_view bytes) {
  if (bytes.size() > MAX_RECORD_BYTES) return std::nullopt;
  try {
    nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (j.is_discarded() || !isValidRecord(j)) return std::nullopt;
    return j;
  } catch (...) {
    return std::nullopt;
  }
}

FileKeyValueStore::FileKeyValueStore(std::shared_ptr<SaveFolder> folder, std::string name)
    : folder_(std::move(folder)), mainName_(std::move(name) + ".json") {
  nlohmann::json mainRecord, backupRecord;
  std::string mainBytes, backupBytes;
  Read main = readRecord(mainName(), mainRecord, mainBytes);
  Read backup = readRecord(backupName(), backupRecord, backupBytes);

  if (main == Read::Ok) {
    record_ = std::move(mainRecord);
    loadedFrom_ = Source::Main;
  } else if (backup == Read::Ok) {
    record_ = std::move(backupRecord);
    loadedFrom_ = Source::Backup;
  }
  lost_ = loadedFrom_ == Source::Empty && (main == Read::Bad || backup == Read::Bad);
  // Damaged files go aside now, so that no later write lands on them (a
  // write tries again where this fails).
  if (main == Read::Bad) moveAside(mainName());
  if (backup == Read::Bad) backupBlocked_ = !moveAside(backupName());
}

FileKeyValueStore::Read FileKeyValueStore::readRecord(const std::string& name, nlohmann::json& out,
                                                      std::string& bytes) {
  // No folder yet: nothing stored yet.
  int dir = folder_->fd(false);
  if (dir < 0) return Read::Missing;
  // Non-blocking, so that a pipe standing at the name can not hang the
  // start; a link there is no record of ours (it is set aside, not followed).
  int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Read::Missing : Read::Bad;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) > MAX_RECORD_BYTES) {
    closeFd(fd);
    return Read::Bad;
  }
  bytes.clear();
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || bytes.size() + static_cast<size_t>(n) > MAX_RECORD_BYTES) {
      closeFd(fd);
      return Read::Bad;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  closeFd(fd);
  std::optional<nlohmann::json> record = parseRecord(bytes);
  if (!record) return Read::Bad;
  out = std::move(*record);
  return Read::Ok;
}

bool FileKeyValueStore::moveAside(const std::string& name) {
  if (injected(Step::SetAside)) return false;
  int dir = folder_->fd(false);
  if (dir < 0) return false;
  for (int n = 1; n <= 100000; ++n) {
    std::string aside = mainName() + ".damaged-" + std::to_string(n);
    struct stat st {};
    if (::fstatat(dir, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
    if (errno != ENOENT) return false;
    // A rename moves the name itself: a link goes aside as a link.
    if (::renameat(dir, name.c_str(), dir, aside.c_str()) != 0) return false;
    setAside_.push_back(folder_->path() + "/" + aside);
    return true;
  }
  return false;
}

bool FileKeyValueStore::fail(int err) {
  lastError_ = err ? err : EIO;
  return false;
}

KeyValueStore::FlushResult FileKeyValueStore::failed(int err) {
  fail(err);
  return FlushResult::Failed;
}

// Writes bytes to a new file of that name and flushes them to the disk.
// Whatever stands at the name (a stale temporary, a planted link) is
// removed first; the file is then created new, never through a link.
bool FileKeyValueStore::writeSynced(const std::string& name, std::string_view bytes) {
  int dir = folder_->fd(false);
  if (dir < 0) return fail(errno);
  ::unlinkat(dir, name.c_str(), 0);
  if (injected(Step::Open)) return fail(errno);
  int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    if (injected(Step::Write)) break;
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (done < bytes.size()) {
    int err = errno;
    closeFd(fd);
    return fail(err);
  }
  if (injected(Step::Sync) || ::fsync(fd) != 0) {
    int err = errno;
    closeFd(fd);
    return fail(err);
  }
  if (injected(Step::Close)) {
    int err = errno;
    closeFd(fd);
    return fail(err);
  }
  if (closeFd(fd) != 0) return fail(errno);
  return true;
}

// The main file, a good record, becomes the backup: a second name for the
// same file, then renamed over the old backup, so that there is always a
// complete backup on disk. Where the file system has no hard links, a copy.
bool FileKeyValueStore::refreshBackup(const std::string& mainBytes) {
  int dir = folder_->fd(false);
  if (dir < 0) return false;
  std::string fresh = backupName() + ".new";
  ::unlinkat(dir, fresh.c_str(), 0);
  // linkat without AT_SYMLINK_FOLLOW names the main file itself, never
  // what a link there would point to.
  bool linked =
      !injected(Step::Backup) && ::linkat(dir, mainName().c_str(), dir, fresh.c_str(), 0) == 0;
  if (!linked) {
    ::unlinkat(dir, fresh.c_str(), 0);
    int saved = lastError_;
    bool copied = writeSynced(fresh, mainBytes);
    lastError_ = saved;
    if (!copied) {
      ::unlinkat(dir, fresh.c_str(), 0);
      return false;
    }
  }
  if (injected(Step::BackupRename) ||
      ::renameat(dir, fresh.c_str(), dir, backupName().c_str()) != 0) {
    ::unlinkat(dir, fresh.c_str(), 0);
    return false;
  }
  return true;
}

KeyValueStore::FlushResult FileKeyValueStore::flush(int64_t minDiskSpace) {
  lastError_ = 0;
  // Only what the loader would read back is written: a good save is never
  // replaced by one that could not be loaded.
  if (!isValidRecord(record_)) return failed(EINVAL);
  std::string bytes;
  try {
    bytes = record_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (...) {
    return failed(EINVAL);
  }
  if (bytes.size() > MAX_RECORD_BYTES) return failed(EFBIG);
  if (!parseRecord(bytes)) return failed(EINVAL);

  // The folder is opened once, at the first write that finds it (made then
  // if it is missing), and every later write goes through that handle.
  if (injected(Step::MakeFolder)) return failed(errno);
  int dir = folder_->fd(true);
  if (dir < 0) return failed(errno);

  // What the main file holds now decides the backup: a record becomes it;
  // anything else is set aside first, and a write never lands on it.
  if (backupBlocked_) backupBlocked_ = !moveAside(backupName());
  nlohmann::json current;
  std::string currentBytes;
  Read main = readRecord(mainName(), current, currentBytes);
  if (main == Read::Bad && !moveAside(mainName())) return failed(errno ? errno : EBUSY);

  if (minDiskSpace > 0) {
    struct statvfs fs {};
    if (::fstatvfs(dir, &fs) == 0 &&
        static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize < static_cast<uint64_t>(minDiskSpace))
      return failed(ENOSPC);
  }

  if (!writeSynced(tempName(), bytes)) {
    ::unlinkat(dir, tempName().c_str(), 0);
    return FlushResult::Failed;
  }
  // A backup that can not be refreshed keeps the older good one.
  if (main == Read::Ok && !backupBlocked_) refreshBackup(currentBytes);

  if (injected(Step::Rename) || ::renameat(dir, tempName().c_str(), dir, mainName().c_str()) != 0) {
    int err = errno;
    ::unlinkat(dir, tempName().c_str(), 0);
    return failed(err);
  }

  // The rename itself reaches the disk when the folder is flushed.
  int err = 0;
  if (injected(Step::SyncFolder))
    err = errno;
  else if (::fsync(dir) != 0)
    err = errno;
  // Some file systems can not flush a folder at all; that is not a failure.
  if (err && err != EINVAL && err != ENOTSUP && err != EACCES) return failed(err);
  return FlushResult::Written;
}
