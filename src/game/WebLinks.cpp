#include "game/WebLinks.h"

#include "platform/app/App.h"

void WebLinks::open(const std::string& url) {
  if (url.empty()) return;
  if (browser)
    browser(url);
  else
    App::openUrl(url);
}
