/*
 * Opens, checks and reads files so that a bad path ends in a message instead of a wait or an
 * oversized read. Checking and reading both go through openChecked, which opens first and then
 * inspects the open descriptor, so the answer is about the file actually held. Writing follows the
 * same order and empties a file only after its checks have passed. A failure comes back as false
 * or -1, with error holding the end of a sentence; excerpt and errorLine turn text into one
 * printable line.
 */
#include "platform/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Closes its descriptor on scope exit, so the early returns in check and read need no close of
// their own. It is handed on by reference, since a copy would close the same number twice.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens without blocking (a FIFO with no writer would wait for ever) and
// checks what stands at the path.
bool openChecked(const std::string& path, size_t maxBytes, Fd& file, struct stat& st,
                 std::string& error) {
  auto fail = [&](const std::string& what) {
    error = what;
    return false;
  };
  if (path.empty()) return fail("has no name");
  // O_NOCTTY keeps a terminal at this path from becoming the program's controlling one before the
  // type check below can refuse it.
  file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file.fd < 0) {
    if (errno == ENOENT) return fail("does not exist");
    return fail(std::string("can not be opened (") + std::strerror(errno) + ")");
  }
  if (::fstat(file.fd, &st) != 0)
    return fail(std::string("can not be read (") + std::strerror(errno) + ")");
  if (!S_ISREG(st.st_mode))
    return fail(std::string("is ") + RegularFile::kindOf(st.st_mode) + ", not a file");
  // A size equal to maxBytes still passes.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes)
    return fail("is larger than " + RegularFile::sizeText(maxBytes) + ", the most it may hold");
  return true;
}

}  // namespace

const char* RegularFile::kindOf(unsigned mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a link";
  if (S_ISREG(mode)) return "a file";
  return "not a regular file";
}

bool RegularFile::writable(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "has no name";
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return true;  // nothing there (or the write will say)
  if (S_ISREG(st.st_mode)) return true;
  error = std::string("is ") + kindOf(st.st_mode) + ", not a file";
  return false;
}

int RegularFile::openForWriting(const std::string& path, bool append, std::string& error,
                                bool ownFileOnly) {
  if (path.empty()) {
    error = "has no name";
    return -1;
  }
  // Non-blocking: a FIFO without a reader refuses at once (ENXIO) instead of
  // waiting for one; what opens is then checked to be a regular file.
  int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : 0) |
              (ownFileOnly ? O_NOFOLLOW : 0);
  // The flags hold no O_TRUNC: a file that the checks below refuse has to keep its contents, so
  // emptying is left to ftruncate.
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    // Saved first, because the stat below may overwrite errno before the message is made.
    int err = errno;
    struct stat st {};
    if (ownFileOnly && err == ELOOP)
      error = "is a link, not a file of its own";
    else if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      error = std::string("is ") + kindOf(st.st_mode) + ", not a file";
    else
      error = std::string("can not be written (") + std::strerror(err) + ")";
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = std::string("is ") + kindOf(st.st_mode) + ", not a file";
    ::close(fd);
    return -1;
  }
  if (ownFileOnly && st.st_nlink > 1) {
    error = "has another name (a hard link), not a file of its own";
    ::close(fd);
    return -1;
  }
  if (!append && ::ftruncate(fd, 0) != 0) {
    error = std::string("can not be written (") + std::strerror(errno) + ")";
    ::close(fd);
    return -1;
  }
  // Writes wait for the disk as usual from here on.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Only exact multiples get the larger unit, so nothing is rounded: 1572864 is no whole number of
// MB and gives "1536 KB", while 1536 gives "1536 bytes".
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
  // Up to here out is untouched; a failure further down leaves in it the part read so far.
  out.clear();
  // st_size, already held to maxBytes, only sizes the first allocation; the loop goes on until
  // read returns 0.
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
  // With max 5, the text "ab", a newline and "cd" prints as ab\x0a, six characters, and then the
  // mark, as two bytes remain.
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

// The escapes made by excerpt keep the message on one line, and passing it as an argument to %s
// leaves percent signs in it without effect.
void errorLine(std::string_view message) {
  std::string line = excerpt(message, 400);
  std::fprintf(stderr, "ondrix: %s\n", line.c_str());
}
