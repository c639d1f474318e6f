#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one way the program reads a file it is given or carries: regular
// files only (a FIFO, a device or a folder is refused at once, never waited
// on), and never more than a stated number of bytes. On failure, error
// says what is wrong as the end of a sentence about the file ("is a FIFO,
// not a file", "does not exist"); the caller names the file before it.
class RegularFile {
 public:
  // Reads the whole file into out.
  static bool read(const std::string& path, size_t maxBytes, std::string& out, std::string& error);
  // The same checks without reading, for files a library opens by path.
  static bool check(const std::string& path, size_t maxBytes, std::string& error);

  // Whether a file may be written at path: nothing stands there yet, or a
  // regular file does. A FIFO would block the writer, a device swallow it.
  static bool writable(const std::string& path, std::string& error);
  // Opens path for writing without ever blocking: a new file (mode 0644), or
  // a regular file already there, emptied or appended to. Anything else
  // (a FIFO, a device, a folder) is refused. With ownFileOnly, so is a
  // link, and a file with another name (a hard link), before anything is
  // emptied. The descriptor, or -1.
  static int openForWriting(const std::string& path, bool append, std::string& error,
                            bool ownFileOnly = false);

  // What stands at a path, for messages: "a folder", "a FIFO", ...
  static const char* kindOf(unsigned mode);

  // A size for messages: "8 MB", "512 KB", "300 bytes".
  static std::string sizeText(size_t bytes);
};

// About max printed characters of text for an error line, printable
// whatever it holds: control bytes and NUL become \xNN (four characters),
// and a cut is marked with "...".
std::string excerpt(std::string_view text, size_t max = 80);
// How much of a path an error line quotes.
constexpr size_t PATH_EXCERPT = 200;

// Prints "ondrix: MESSAGE" as one line on standard error, the message
// passed through excerpt (at most a few hundred characters, nothing raw).
void errorLine(std::string_view message);
