#pragma once

#include <functional>
#include <string>

// The pages the game opens in the system browser: the terms of service, the
// privacy policy and how to play. The first two addresses are configuration
// values of the build, filled at start-up; where the build gives none (and
// always for how to play), the game's own page in the data folder opens, in
// the player's language (a file address). Where no browser can be opened,
// one line on standard error and a notice on screen give the address.
class WebLinks {
 public:
  WebLinks() = delete;

  enum class Page { TermsOfService, PrivacyPolicy, HowToPlay };
  static constexpr double NOTICE_TIME = 4;  // seconds the no-browser notice shows

  // The configured addresses (empty: none).
  static inline std::string termsOfService;
  static inline std::string privacyPolicy;

  // What a link to page opens: its configured address, else the file
  // address of pages/<terms|privacy|howto>.<en|fr>.html of the data
  // folder; empty when neither is there.
  static std::string address(Page page);
  // The file address of a local file: absolute, each byte outside the
  // plain path characters percent-encoded.
  static std::string fileAddress(const std::string& path);

  // Opens the page's address (nothing when it has none).
  static void open(Page page);
  // Opens url in the system browser; an empty url does nothing. When no
  // browser opens, the player is told where the page is.
  static void open(const std::string& url);

  // Tells the player no browser opened url: one line on standard error and
  // a notice on screen with the address (the desktop's opener, failing
  // later, tells it here too).
  static void tellNoBrowser(const std::string& url);

  // What opens a page, true when a browser took it (the desktop's browser
  // by default; tests record).
  static inline std::function<bool(const std::string&)> browser;
};
