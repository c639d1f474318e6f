/*
 * Turns a page choice into an address and hands it to a browser. A configured address wins;
 * otherwise a local HTML file is looked up and converted to a file address. An empty address ends
 * the chain silently, while a launch that fails is reported both as an error line and on stage.
 */
#include "game/WebLinks.h"

#include <filesystem>
#include <system_error>

#include "game/Languages.h"
#include "game/Locale.h"
#include "game/hud/TextNotice.h"
#include "platform/DataDir.h"
#include "platform/app/UrlOpener.h"
#include "platform/files/RegularFile.h"

namespace fs = std::filesystem;

std::string WebLinks::fileAddress(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) return "";
  std::string plain = absolute.lexically_normal().string(), out = "file://";
  static const char* hex = "0123456789ABCDEF";
  // Unsigned, so bytes above 127 still give hex indexes from 0 to 15: a space (0x20) becomes %20,
  // and é in UTF-8 becomes %C3%A9.
  for (unsigned char c : plain) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (keep) {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string WebLinks::address(Page page) {
  static const std::string none;
  const std::string& configured = page == Page::TermsOfService  ? termsOfService
                                  : page == Page::PrivacyPolicy ? privacyPolicy
                                                                : none;
  if (!configured.empty()) return configured;
  std::string name = page == Page::TermsOfService  ? "terms"
                     : page == Page::PrivacyPolicy ? "privacy"
                                                   : "howto";
  // The page in the player's language, else the English one.
  std::error_code ec;
  // With French set, pages/terms.fr.html is tried before pages/terms.en.html; with English set,
  // the same path is tried twice.
  for (std::string_view code : {Languages::byNumber(Locale::lang).code, std::string_view("en")}) {
    std::string path = DataDir::path("pages/" + name + "." + std::string(code) + ".html");
    if (fs::is_regular_file(path, ec)) return fileAddress(path);
  }
  return "";
}

void WebLinks::open(Page page) { open(address(page)); }

void WebLinks::open(const std::string& url) {
  if (url.empty()) return;
  // A browser function, when set, replaces the system opener entirely; false from either one leads
  // to the notice.
  if (!(browser ? browser(url) : UrlOpener::open(url))) tellNoBrowser(url);
}

void WebLinks::tellNoBrowser(const std::string& url) {
  errorLine("can not open " + excerpt(url, PATH_EXCERPT) +
            ": no web browser could be started (open the address in one by hand)");
  TextNotice::showOnStage(Locale::NO_BROWSER[Locale::lang], url, NOTICE_TIME, true);
}
