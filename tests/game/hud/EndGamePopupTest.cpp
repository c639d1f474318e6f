// The end-of-game popup: what it shows and offers by outcome, language and
// whether a rewarded video is ready; the reward paid when it is built.
#include <gtest/gtest.h>

#include "game/Registry.h"
#include "game/hud/DisplayCoins.h"
#include "game/hud/EndGamePopup.h"
#include "game/hud/OkPopup.h"
#include "game/hud/Score.h"
#include "game/meta/VessaAds.h"
#include "game/screens/GameScreen.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "support/FakeAdService.h"
#include "support/GameWorld.h"

namespace {

// Asks root first, then its children in order, and stops at the first hit. A missing node and a
// node without text both give "", so a check against a real text fails cleanly instead of reading
// through null.
std::string textOf(Node& root, const std::string& name) {
  auto n = root.getChildByName(name);
  if (!n)
    for (auto& c : root.children())
      if ((n = c->getChildByName(name))) break;
  return n && n->text() ? *n->text() : "";
}

// One tally for each popup callback under test. The callbacks made in build keep a reference to
// it, so it has to live as long as a popup that can still call them.
struct Counts {
  int continues = 0, doubles = 0, homes = 0, shares = 0, restarts = 0, nexts = 0;
};

// Needs a world built first, since it reads Registry::player. The won flag is passed on as given
// and is not worked out from the score, so a caller keeps the two in step: 120 against 95 with
// true, 83 against 120 with false. The third callback is empty and leaves no trace in the counts.
std::shared_ptr<EndGamePopup> build(Counts& c, int score, int objective, bool seen, bool won) {
  // The counter is made from the total as it stands before the popup exists, so it starts without
  // the coins a win adds.
  auto coins = std::make_shared<DisplayCoins>(Registry::player->totalCoins, 1.25, 22, 0xFFFFFF, 150,
                                              40, "", 3);
  auto panel = std::make_shared<Score>(true, objective);
  panel->setValue(score);
  return std::make_shared<EndGamePopup>(
      [&] { ++c.continues; }, [&] { ++c.doubles; }, [] {}, [&] { ++c.homes; }, [&] { ++c.shares; },
      [&] { ++c.restarts; }, [&] { ++c.nexts; }, coins, panel, seen, won);
}

// A world in which a rewarded video is ready from the start: the load is asked for and then
// finished by hand, in that order. The service is kept so that a test can later count the shows
// and send the reward itself.
struct WithVideo : GameWorld {
  std::shared_ptr<FakeAdService> service = std::make_shared<FakeAdService>();
  explicit WithVideo(int lang = 0) : GameWorld(480, 800, lang) {
    Registry::vessaAds = std::make_shared<VessaAds>("app", "", service);
    Registry::vessaAds->cacheRewarded();
    service->last().finishLoad();
  }
  // This body runs before the GameWorld base is torn down, so the ads object is let go while the
  // rest of the world still stands.
  ~WithVideo() { Registry::vessaAds = nullptr; }
};

TEST(EndGamePopup, AWinPaysAtOnceAndOffersTheDoublingWhileAVideoIsReady) {
  WithVideo world;
  // Set before build, because the payment is added to whatever the player holds then: 250 + 10 =
  // 260.
  world.player().totalCoins = 250;
  Counts c;
  auto popup = build(c, 120, 95, false, true);
  EXPECT_EQ(world.player().totalCoins, 260) << "paid as the popup is built";
  EXPECT_EQ(textOf(*popup->containerContent, "txtResult"), "Objective complete!");
  EXPECT_EQ(popup->gainedCoins()->txtTotalCoins()->text(), "+10");
  ASSERT_TRUE(popup->btnRewarded());
  EXPECT_TRUE(popup->getChildByName("btnNext"));
  EXPECT_TRUE(popup->getChildByName("btnShare"));
  EXPECT_FALSE(popup->getChildByName("btnClose"));
  EXPECT_FALSE(popup->getChildByName("btnHome"));
  // The checks so far read the popup directly. The taps go through the harness, so the popup has
  // to be on the stage from here on.
  world.headless.stage().addChild(popup);
  ASSERT_TRUE(world.headless.harness->tapNode("btnRewarded"));
  ASSERT_TRUE(world.headless.harness->tapNode("btnNext"));
  EXPECT_EQ(c.doubles, 1);
  EXPECT_EQ(c.nexts, 1);
  EXPECT_FALSE(popup->disposed()) << "no button closes the popup by itself";
  // A video already watched this game, or none ready: home in the centre.
  auto seen = build(c, 120, 95, true, true);
  EXPECT_FALSE(seen->btnRewarded());
  EXPECT_TRUE(seen->getChildByName("btnHome"));
  // The stage shares ownership of the popup, and c is destroyed before world is. Disposing here
  // ends the popup while the counts its callbacks refer to are still there.
  popup->dispose();
  seen->dispose();
}

TEST(EndGamePopup, ALossShowsTheScoreAndTheMissingPointsInBothLanguages) {
  for (int lang : {0, 1}) {
    WithVideo world(lang);
    Counts c;
    // 120 - 83 leaves the 37 points named in the second text.
    auto popup = build(c, 83, 120, false, false);
    EXPECT_EQ(world.player().totalCoins, 0) << "a loss pays nothing";
    EXPECT_EQ(textOf(*popup->containerContent, "txtResult"),
              lang ? "Votre score\n83" : "Your score\n83");
    EXPECT_EQ(textOf(*popup->containerContent, "txtPointsShort"),
              lang ? "Il vous manque\n37 points !" : "You are\n37 points short!");
    ASSERT_TRUE(popup->btnRewarded());
    EXPECT_TRUE(popup->getChildByName("btnReplay"));
    EXPECT_TRUE(popup->getChildByName("btnClose"));
    world.headless.stage().addChild(popup);
    for (const char* name : {"btnRewarded", "btnReplay", "btnShare", "btnClose"})
      ASSERT_TRUE(world.headless.harness->tapNode(name)) << name;
    // The same rewarded button that asked for the doubling after a win asks to continue after a
    // loss.
    EXPECT_EQ(c.continues, 1);
    EXPECT_EQ(c.restarts, 1);
    EXPECT_EQ(c.shares, 1);
    EXPECT_EQ(c.homes, 1) << "the close cross goes home";
    popup->dispose();
  }
}

TEST(EndGamePopup, TheDoubledCoinsComeOnlyWithTheRewardAndItsOk) {
  WithVideo world;
  auto screen = std::make_shared<GameScreen>(false, 3, world.row(3));
  MvkCore::switchToScreen(screen);
  world.wait(1);
  // The score has to be in place before endGame. The 10 coins found below show that it counted as
  // a win, since a loss pays nothing.
  screen->setCurrentScore(95);
  screen->endGame();
  world.wait(GameScreen::END_POPUP_DELAY);
  ASSERT_TRUE(screen->endGamePopup());
  ASSERT_TRUE(screen->endGamePopup()->btnRewarded());
  EXPECT_EQ(world.player().totalCoins, 10);
  // Calls the screen's handler directly, without a tap. The coins then move in two steps: the
  // reward brings up the thanks popup, and its OK adds the second 10, from 10 to 20.
  screen->onRVToDoubleCoins();
  EXPECT_EQ(world.service->last().shows, 1);
  EXPECT_EQ(world.player().totalCoins, 10) << "nothing before the reward";
  world.service->last().reward();
  auto thanks = Registry::vessaAds->rewardPopup();
  ASSERT_TRUE(thanks);
  EXPECT_EQ(world.player().totalCoins, 10) << "nothing before OK";
  ASSERT_TRUE(world.headless.harness->tapNode("btnOK"));
  EXPECT_EQ(world.player().totalCoins, 20);
  EXPECT_TRUE(screen->hasSeenRewardedAd());
  EXPECT_FALSE(screen->endGamePopup()->btnRewarded()->visible);
  // The player's total is already 20 at this point; the wait gives the counter on the screen time
  // to show it.
  world.wait(2);
  EXPECT_EQ(screen->coins()->txtTotalCoins()->text(), "20");
}

TEST(EndGamePopup, ARewardReportedAfterTheScreenHasGoneActsOnNothing) {
  WithVideo world;
  auto screen = std::make_shared<GameScreen>(false, 3, world.row(3));
  MvkCore::switchToScreen(screen);
  world.wait(1);
  screen->endGame();
  world.wait(GameScreen::END_POPUP_DELAY);
  screen->onRVToContinue();
  // Gives up the test's own reference before the switch, so that the test is not what keeps the
  // old screen alive when the reward comes in.
  screen.reset();
  MvkCore::switchToScreen(std::make_shared<MvkScreen>());
  world.service->last().reward();
  // The thanks popup still appears and its OK can still be pressed, though the game screen that
  // asked for the video has been replaced. The press must neither crash nor bring that screen
  // back.
  ASSERT_TRUE(world.headless.harness->tapNode("btnOK"));
  world.wait(1);
  EXPECT_FALSE(std::dynamic_pointer_cast<GameScreen>(MvkCore::currentScreen));
}

}  // namespace
