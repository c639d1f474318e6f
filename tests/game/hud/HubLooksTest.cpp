// ONDRIX_GALLERY=<folder> writes the hub's popups that no script reaches
// (the first run's terms, the notification request) at 480 × 800 and
// 1080 × 1920 in both languages, for review.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/hud/ConsentPopup.h"
#include "support/HubFixture.h"

namespace {

TEST(HubLooks, TermsAndNotificationRequestOnRequest) {
  const char* folder = std::getenv("ONDRIX_GALLERY");
  if (!folder) GTEST_SKIP() << "set ONDRIX_GALLERY to write the pictures";
  for (auto [w, h] : {std::pair{480, 800}, std::pair{1080, 1920}}) {
    for (int lang : {0, 1}) {
      std::string tag = std::to_string(w) + "x" + std::to_string(h) + (lang ? "_fr" : "_en");
      {
        HubFixture hub(w, h);
        Locale::lang = lang;
        hub.core->addChild(std::make_shared<ConsentPopup>(nullptr, 18));
        hub.harness->frames(1);
        EXPECT_TRUE(hub.harness->writeScreenshot(std::string(folder) + "/consent_" + tag + ".png"));
      }
      HubFixture hub(w, h);
      Locale::lang = lang;
      hub.openTitle()->launchRequestNotifPopup();
      hub.harness->frames(1);
      EXPECT_TRUE(hub.harness->writeScreenshot(std::string(folder) + "/notif_" + tag + ".png"));
    }
  }
}

}  // namespace
