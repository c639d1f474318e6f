#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

// File systems a test mounts for itself, where the machine lets it (root,
// or the right capability): a tmpfs of a few pages, to fill the disk, and a
// bind mount whose writes can be turned off and on, since permission bits
// do not stop root. Each is unmounted when the test is done; `why` says
// what the machine refused, for the test's skip.
class TestMount {
 public:
  TestMount(const TestMount&) = delete;
  TestMount& operator=(const TestMount&) = delete;
  ~TestMount() {
    if (mounted_) ::umount2(point_.c_str(), MNT_DETACH);
  }

  // A tmpfs of `bytes` (whole pages) at point, made empty.
  static TestMount tmpfs(const std::string& point, size_t bytes) {
    TestMount m(point);
    std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    m.attach(::mount("tmpfs", point.c_str(), "tmpfs", 0, options.c_str()));
    return m;
  }
  // The folder `source` seen again at point, writable until setReadOnly.
  static TestMount bind(const std::string& source, const std::string& point) {
    TestMount m(point);
    m.attach(::mount(source.c_str(), point.c_str(), nullptr, MS_BIND, nullptr));
    return m;
  }
  // The file at path seen again over itself, writable until setReadOnly.
  static TestMount bindFile(const std::string& path) {
    TestMount m(path, false);
    m.attach(::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr));
    return m;
  }
  bool setReadOnly(bool on) {
    unsigned long flags = MS_REMOUNT | MS_BIND | (on ? MS_RDONLY : 0);
    return mounted_ && ::mount(nullptr, point_.c_str(), nullptr, flags, nullptr) == 0;
  }

  bool ok() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& point() const { return point_; }

  TestMount(TestMount&& other) noexcept
      : point_(std::move(other.point_)), mounted_(other.mounted_), why_(std::move(other.why_)) {
    other.mounted_ = false;
  }

 private:
  explicit TestMount(std::string point, bool folder = true) : point_(std::move(point)) {
    // A mount an earlier run left behind (a crash) goes first.
    ::umount2(point_.c_str(), MNT_DETACH);
    if (!folder) return;
    std::error_code ec;
    std::filesystem::remove_all(point_, ec);
    std::filesystem::create_directories(point_, ec);
  }
  void attach(int result) {
    mounted_ = result == 0;
    if (!mounted_)
      why_ = std::string("this machine does not let the test mount (") + std::strerror(errno) + ")";
  }

  std::string point_;
  bool mounted_ = false;
  std::string why_;
};
