#pragma once

#include <functional>
#include <string>

// Opens a web page in the desktop's browser through its opener
// (xdg-open), never through a shell, and tells when that fails: at once
// when no opener can be started, later (poll()) when the opener ends in
// failure, having found no browser. SDL's own opener reports neither.
class UrlOpener {
 public:
  UrlOpener() = delete;

  // False when no opener could be started.
  static bool open(const std::string& url);
  // Takes the openers that ended: each that failed is told to failed.
  static void poll();
  // Openers started and not yet ended.
  static int pending();
  // Told the address an opener failed to open.
  static inline std::function<void(const std::string& url)> failed;
  // The opener's program (tests name another).
  static inline std::string program = "xdg-open";
};
