#pragma once

#include <functional>
#include <string>

// The pages the game opens in the system browser: the terms of service and
// the privacy policy. Their addresses are configuration values of the
// build, filled at start-up; where the build gives none, the game's own
// page in the data folder opens, in the player's language (a file address).
class WebLinks {
 public:
  WebLinks() = delete;

  enum class Page { TermsOfService, PrivacyPolicy };

  // The configured addresses (empty: none).
  static inline std::string termsOfService;
  static inline std::string privacyPolicy;

  // What a link to page opens: its configured address, else the file
  // address of pages/<page>.<en|fr>.html of the data folder; empty when
  // neither is there.
  static std::string address(Page page);
  // The file address of a local file: absolute, each byte outside the
  // plain path characters percent-encoded.
  static std::string fileAddress(const std::string& path);

  // Opens the page's address (nothing when it has none).
  static void open(Page page);
  // Opens url in the system browser; an empty url does nothing. Whether a
  // browser opens is not checked.
  static void open(const std::string& url);

  // What opens a page (the desktop's browser by default; tests record).
  static inline std::function<void(const std::string&)> browser;
};
