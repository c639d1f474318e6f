#include "platform/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Opens without blocking (a FIFO with no writer would wait for ever) and
// checks what stands at the path.
bool openChecked(const std::string& path, size_t maxBytes, Fd& file, struct stat& st,
                 std::string& error) {
  auto fail = [&](const std::string& what) {
    error = what;
    return false;
  };
  if (path.empty()) return fail("no file named");
  file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file.fd < 0) {
    if (errno == ENOENT) return fail("no such file");
    return fail(std::string("can not be opened (") + std::strerror(errno) + ")");
  }
  if (::fstat(file.fd, &st) != 0)
    return fail(std::string("can not be read (") + std::strerror(errno) + ")");
  if (!S_ISREG(st.st_mode)) return fail(std::string("is ") + kindOf(st.st_mode) + ", not a file");
  if (static_cast<unsigned long long>(st.st_size) > maxBytes)
    return fail("is larger than " + RegularFile::sizeText(maxBytes) + ", the most it may hold");
  return true;
}

}  // namespace

bool RegularFile::writable(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no file named";
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return true;  // nothing there (or the write will say)
  if (S_ISREG(st.st_mode)) return true;
  error = std::string("is ") + kindOf(st.st_mode) + ", not a file";
  return false;
}

std::string RegularFile::sizeText(size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

bool RegularFile::check(const std::string& path, size_t maxBytes, std::string& error) {
  Fd file;
  struct stat st {};
  return openChecked(path, maxBytes, file, st, error);
}

bool RegularFile::read(const std::string& path, size_t maxBytes, std::string& out,
                       std::string& error) {
  Fd file;
  struct stat st {};
  if (!openChecked(path, maxBytes, file, st, error)) return false;
  out.clear();
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(file.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("can not be read (") + std::strerror(errno) + ")";
      return false;
    }
    if (n == 0) return true;
    // The file may grow while it is read: the bound holds all the same.
    if (out.size() + static_cast<size_t>(n) > maxBytes) {
      error = "is larger than " + sizeText(maxBytes) + ", the most it may hold";
      return false;
    }
    out.append(buf, static_cast<size_t>(n));
  }
}

std::string excerpt(std::string_view text, size_t max) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  size_t k = 0;
  // The bound is on what is printed: an escaped byte counts four.
  for (; k < text.size() && out.size() < max; ++k) {
    unsigned char c = static_cast<unsigned char>(text[k]);
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  // A cut inside a UTF-8 sequence would leave a broken character: finish it.
  while (k < text.size() && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) out += text[k++];
  if (k < text.size()) out += "...";
  return out;
}
