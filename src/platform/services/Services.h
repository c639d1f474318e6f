#pragma once

#include <memory>
#include <string>

#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/Share.h"
#include "platform/services/SocialEvents.h"

// Where the program reaches its outside services. Each is absent (null)
// unless the program set one up; the calls below are harmless then, so no
// caller ever asks which service it has or whether there is one.
class Services {
 public:
  static inline std::shared_ptr<Analytics> analytics;
  static inline std::shared_ptr<SocialEvents> social;
  static inline std::shared_ptr<Share> share;
  static inline std::shared_ptr<AdService> ads;

  static void addProgressionEvent(int status, const std::string& progression) {
    if (auto a = analytics) a->addProgressionEvent(status, progression);
  }
  static void addResourceEvent(int flow, const std::string& currency, double amount,
                               const std::string& itemType, const std::string& itemId) {
    if (auto a = analytics) a->addResourceEvent(flow, currency, amount, itemType, itemId);
  }
  static bool hasSocialEvents() { return social != nullptr; }
  static void logSocialEvent(const std::string& name, const SocialEvents::Parameters& p = {}) {
    if (auto s = social) s->logEvent(name, p);
  }
  // What became of the picture; handed to nobody without a share sheet.
  static ShareOutcome sharePicture(const std::string& text, const Bitmap& picture) {
    auto s = share;
    return s ? s->share(text, picture) : ShareOutcome{};
  }

  // Every service absent again (tests, the end of the program).
  static void reset() {
    analytics.reset();
    social.reset();
    share.reset();
    ads.reset();
  }
};
