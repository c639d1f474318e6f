#include "platform/store/FileKeyValueStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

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

FileKeyValueStore::FileKeyValueStore(std::string folder, std::string name)
    : folder_(std::move(folder)), base_(folder_ + "/" + name + ".json") {
  nlohmann::json mainRecord, backupRecord;
  std::string mainBytes, backupBytes;
  Read main = readRecord(mainPath(), mainRecord, mainBytes);
  Read backup = readRecord(backupPath(), backupRecord, backupBytes);

  if (main == Read::Ok) {
    record_ = std::move(mainRecord);
    loadedFrom_ = Source::Main;
  } else if (backup == Read::Ok) {
    record_ = std::move(backupRecord);
    loadedFrom_ = Source::Backup;
  }
  // Damaged files go aside now, so that no later write lands on them (a
  // write tries again where this fails).
  if (main == Read::Bad) moveAside(mainPath());
  if (backup == Read::Bad) backupBlocked_ = !moveAside(backupPath());
}

FileKeyValueStore::Read FileKeyValueStore::readRecord(const std::string& path, nlohmann::json& out,
                                                      std::string& bytes) {
  // Non-blocking, so that a pipe standing at the path can not hang the start.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

bool FileKeyValueStore::moveAside(const std::string& path) {
  if (injected(Step::SetAside)) return false;
  for (int n = 1; n <= 100000; ++n) {
    std::string aside = base_ + ".damaged-" + std::to_string(n);
    struct stat st {};
    if (::lstat(aside.c_str(), &st) == 0) continue;
    if (errno != ENOENT) return false;
    if (::rename(path.c_str(), aside.c_str()) != 0) return false;
    setAside_.push_back(aside);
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

// Writes bytes to path (created or emptied) and flushes them to the disk.
bool FileKeyValueStore::writeSynced(const std::string& path, std::string_view bytes) {
  if (injected(Step::Open)) return fail(errno);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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
  std::string fresh = backupPath() + ".new";
  ::unlink(fresh.c_str());
  bool linked = !injected(Step::Backup) && ::link(mainPath().c_str(), fresh.c_str()) == 0;
  if (!linked) {
    ::unlink(fresh.c_str());
    int saved = lastError_;
    bool copied = writeSynced(fresh, mainBytes);
    lastError_ = saved;
    if (!copied) {
      ::unlink(fresh.c_str());
      return false;
    }
  }
  if (injected(Step::BackupRename) || ::rename(fresh.c_str(), backupPath().c_str()) != 0) {
    ::unlink(fresh.c_str());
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

  if (injected(Step::MakeFolder)) return failed(errno);
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) return failed(ec.value());

  // What the main file holds now decides the backup: a record becomes it;
  // anything else is set aside first, and a write never lands on it.
  if (backupBlocked_) backupBlocked_ = !moveAside(backupPath());
  nlohmann::json current;
  std::string currentBytes;
  Read main = readRecord(mainPath(), current, currentBytes);
  if (main == Read::Bad && !moveAside(mainPath())) return failed(errno ? errno : EBUSY);

  if (minDiskSpace > 0) {
    struct statvfs fs {};
    if (::statvfs(folder_.c_str(), &fs) == 0 &&
        static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize < static_cast<uint64_t>(minDiskSpace))
      return failed(ENOSPC);
  }

  if (!writeSynced(tempPath(), bytes)) {
    ::unlink(tempPath().c_str());
    return FlushResult::Failed;
  }
  // A backup that can not be refreshed keeps the older good one.
  if (main == Read::Ok && !backupBlocked_) refreshBackup(currentBytes);

  if (injected(Step::Rename) || ::rename(tempPath().c_str(), mainPath().c_str()) != 0) {
    int err = errno;
    ::unlink(tempPath().c_str());
    return failed(err);
  }

  // The rename itself reaches the disk when the folder is flushed.
  int err = 0;
  if (injected(Step::SyncFolder)) {
    err = errno;
  } else {
    int dirFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
      err = errno;
    } else {
      if (::fsync(dirFd) != 0) err = errno;
      closeFd(dirFd);
    }
  }
  // Some file systems can not flush a folder at all; that is not a failure.
  if (err && err != EINVAL && err != ENOTSUP && err != EACCES) return failed(err);
  return FlushResult::Written;
}
