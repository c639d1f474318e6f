// The hub: its play label, the gift's sparkles, the back key's exit question,
// and the help popup opened at once.
#include "game/screens/TitleScreen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/Skin.h"
#include "game/hud/ExitPopup.h"
#include "game/hud/HelpPopup.h"
#include "mavik/fx/MvkEmitter.h"
#include "mavik/ui/MvkButton.h"
#include "support/HubFixture.h"

namespace {

// The label shows lastUnlockedLevel plus one, so 0 gives level 1 and 30 gives level 31.
TEST(TitleScreen, ThePlayLabelIsBuiltFromTheProfileEachTime) {
  struct Case {
    int lastUnlockedLevel, lang;
    std::string label;
  };
  for (auto c : {Case{0, 0, "Level 1"}, Case{0, 1, "Niveau 1"}, Case{4, 0, "Level 5"},
                 Case{30, 1, "Niveau 31"}}) {
    HubFixture hub;
    // Level and language are set before openTitle(), because the label is put together when the
    // screen is built.
    hub.player().lastUnlockedLevel = c.lastUnlockedLevel;
    Locale::lang = c.lang;
    hub.openTitle();
    EXPECT_EQ(hub.textOf("txtPlay"), c.label);
    // The label sits on the play button's plate in both languages.
    Node* label = hub.harness->find("txtPlay");
    Rect plate = hub.title()->btnPlay()->boundsIn(nullptr);
    Rect text = label->boundsIn(nullptr);
    EXPECT_GE(text.x, plate.x) << c.label;
    EXPECT_LE(text.x + text.width, plate.x + plate.width) << c.label;
  }
}

// The gift waits if it was never retrieved or if at least a full day has passed since. The limit
// is inclusive: one second short of a day shows nothing, exactly one day shows sparkles.
TEST(TitleScreen, SparklesShowOnlyWhileAGiftWaits) {
  // 1440 minutes in milliseconds, 86,400,000.
  const double day = 1440 * 60 * 1000.0;
  struct Case {
    bool retrieved;
    double msSincePick;
    bool sparkles;
  };
  for (auto c : {Case{false, 0, true}, Case{true, 0, false}, Case{true, day - 1000, false},
                 Case{true, day, true}, Case{true, day + 1, true}}) {
    HubFixture hub;
    hub.player().hasRetrievedDailyReward = c.retrieved;
    hub.player().latestUpdateOnDailyReward = HubFixture::TEN_O_CLOCK - c.msSincePick;
    auto title = hub.openTitle();
    EXPECT_EQ(title->giftSparkles() != nullptr, c.sparkles) << c.retrieved << " " << c.msSincePick;
  }
}

// A new player's title, half a second on: its gift's sparkles.
std::shared_ptr<MvkEmitter> sparklesAfterHalfASecond(HubFixture& hub) {
  auto title = hub.title() ? hub.title() : hub.openTitle();
  hub.harness->frames(30);
  return title->giftSparkles();
}

// The sparkles move once a tick, each by its own speed, and being a
// decoration ask the windowed loop for a picture every second tick only.
TEST(TitleScreen, TheSparklesMoveOnceATickAndAskForAPictureEverySecondTick) {
  HubFixture hub;
  auto sparkles = sparklesAfterHalfASecond(hub);
  ASSERT_TRUE(sparkles);
  for (int k = 0; k < 12; ++k) {
    ASSERT_FALSE(sparkles->particles().empty());
    auto p = sparkles->particles().front();
    double y = p->y, speed = p->yVelocity;
    bool lastTick = p->spentTime + 1 >= p->lifeTime;
    hub.harness->frames(1);
    if (!lastTick) {
      EXPECT_NEAR(p->y - y, speed, 1e-9) << "one step a tick, no more";
    }
    EXPECT_EQ(hub.harness->stage().frameWantedWithin(), 2);
  }
}

TEST(TitleScreen, TappingTheGiftStopsNewSparklesUntilTheScreenIsBuiltAgain) {
  HubFixture hub;
  auto title = hub.openTitle();
  auto sparkles = sparklesAfterHalfASecond(hub);
  ASSERT_TRUE(sparkles);
  auto living = [](const MvkEmitter& e) {
    return std::count_if(e.particles().begin(), e.particles().end(),
                         [](auto& p) { return p->isActive && p->parent(); });
  };
  EXPECT_GT(living(*sparkles), 3);
  // Each sparkle starts inside the gift button and rises.
  Node* gift = hub.harness->find("btnGift");
  Rect g = gift->bounds();
  ASSERT_FALSE(sparkles->particles().empty());
  auto& fresh = sparkles->particles().back();
  EXPECT_GE(fresh->x, g.x - 4);
  EXPECT_LE(fresh->x, g.x + g.width + 4);
  EXPECT_EQ(fresh->properties.yVelocityMax, -2);

  ASSERT_TRUE(hub.tap("btnGift"));
  // The daily gift opened; close it without choosing.
  ASSERT_TRUE(hub.shown("DailyRewardPopup"));
  ASSERT_TRUE(hub.tap("btnClose"));
  hub.harness->frames(30);  // the ones on screen live out their 15 to 25 frames
  EXPECT_EQ(living(*sparkles), 0);
  hub.harness->frames(60);
  EXPECT_EQ(living(*sparkles), 0);

  title = hub.openTitle();  // the gift still waits
  hub.harness->frames(10);
  ASSERT_TRUE(title->giftSparkles());
  EXPECT_GT(living(*title->giftSparkles()), 0);
}

TEST(TitleScreen, TheBackKeyTogglesTheExitQuestion) {
  HubFixture hub;
  auto title = hub.openTitle();
  // The same call opens the question when it is absent and closes it when it is showing.
  title->handleExit();
  EXPECT_TRUE(hub.shown("ExitPopup"));
  EXPECT_EQ(hub.textOf("txtContent"), "Exit game?");
  title->handleExit();
  EXPECT_FALSE(hub.harness->find("ExitPopup"));

  // Back, "No", back: shown, closed, shown again; the close cross likewise.
  for (const char* closer : {"btnNo", "btnClose"}) {
    title->handleExit();
    ASSERT_TRUE(hub.tap(closer));
    EXPECT_FALSE(hub.harness->find("ExitPopup")) << closer;
    EXPECT_FALSE(hub.app->quitRequested());
    // Closing by a button must count as closed for the back key too; otherwise this press would be
    // spent on a popup that is already gone.
    title->handleExit();
    EXPECT_TRUE(hub.shown("ExitPopup")) << closer;
    // Closes the question so that the next closer starts without one.
    title->handleExit();
  }
}

TEST(TitleScreen, YesOnTheExitQuestionEndsTheApplication) {
  HubFixture hub;
  Locale::lang = 1;
  auto title = hub.openTitle();
  title->handleExit();
  EXPECT_EQ(hub.textOf("txtContent"), "Quitter le jeu ?");
  EXPECT_FALSE(hub.app->quitRequested());
  ASSERT_TRUE(hub.tap("btnYes"));
  // Quitting is only a request recorded by the application, which is why the test can go on and
  // read it.
  EXPECT_TRUE(hub.app->quitRequested());
}

TEST(TitleScreen, OpenHelpShowsTheHelpPopupAtOnce) {
  HubFixture hub;
  hub.openTitle(true);
  EXPECT_TRUE(hub.shown("HelpPopup"));
  // Opening the title again replaces the first screen, and its help popup goes with it.
  auto plain = hub.openTitle(false);
  EXPECT_FALSE(hub.harness->find("HelpPopup"));
  ASSERT_TRUE(hub.tap("btnHelp"));
  EXPECT_TRUE(hub.shown("HelpPopup"));
  // The exit question comes over the help popup, and goes again.
  plain->handleExit();
  EXPECT_TRUE(hub.shown("ExitPopup"));
  // A higher child index is drawn later, so the question lies on top.
  EXPECT_GT(plain->getChildIndex(hub.harness->find("ExitPopup")),
            plain->getChildIndex(hub.harness->find("HelpPopup")));
  // This press takes away only the question and leaves the help popup open.
  plain->handleExit();
  EXPECT_TRUE(hub.shown("HelpPopup"));
}

TEST(TitleScreen, TheColourPalettesAreReadWithTenColours) {
  HubFixture hub;
  Skin::colors.clear();
  hub.openTitle();
  // Without this check the loop below would pass on an empty list.
  ASSERT_FALSE(Skin::colors.empty());
  for (auto& palette : Skin::colors) EXPECT_EQ(palette.size(), 10u);
}

}  // namespace
