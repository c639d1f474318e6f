#pragma once

#include <functional>
#include <string>

// The web pages the game opens in the system browser. The addresses are
// configuration values of the build, filled at start-up; an empty address
// means the link does nothing.
class WebLinks {
 public:
  WebLinks() = delete;

  static inline std::string termsOfService;
  static inline std::string privacyPolicy;

  // Opens url in the system browser; an empty url does nothing. Whether a
  // browser opens is not checked.
  static void open(const std::string& url);

  // What opens a page (the desktop's browser by default; tests record).
  static inline std::function<void(const std::string&)> browser;
};
