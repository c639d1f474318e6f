/*
 * Follows a rewarded video from loading to payment, first with a fake service driven by hand and
 * then with the simulated network and its overlay. An earned reward saves the profile, begins
 * loading another video and shows a thanks popup; the reward's callback runs when OK is tapped. A
 * video closed early leads to none of this. The fixture builds a whole headless game, because the
 * popup needs a stage and the save needs a folder and a registered profile.
 */
#include "game/meta/VessaAds.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/Locale.h"
#include "game/Registry.h"
#include "game/hud/OkPopup.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/meta/MvkAdOverlay.h"
#include "mavik/save/MvkSave.h"
#include "mavik/text/MvkText.h"
#include "platform/services/Services.h"
#include "platform/services/SimulatedAdService.h"
#include "platform/store/KeyValueStore.h"
#include "support/FakeAdService.h"
#include "support/Headless.h"
#include "support/SaveTestDir.h"

namespace {

// A game on a 1080 × 1920 device with a saved profile and a screen
// shifted by its offsets, and the rewarded videos on a service.
struct AdsGame : Headless {
  explicit AdsGame(std::shared_ptr<AdService> service, int lang = 0) : Headless(1080, 1920) {
    Locale::lang = lang;
    // The folder has to be set before bind, so that the save works in this test's own directory.
    KeyValueStore::setFolder(dir.path);
    Registry::player = std::make_shared<Player>("player0");
    MvkCore::localSave = std::make_shared<MvkSave>();
    MvkCore::localSave->bind("Vessa");
    MvkCore::localSave->registerProfile(Registry::player);
    screen = std::make_shared<MvkScreen>();
    MvkCore::switchToScreen(screen);
    screen->x = 60;  // offsets that the thanks popup must not take
    Services::ads = service;
    ads = std::make_shared<VessaAds>("and~app", "ios~app");
    // Starts the first load, so the fake service already has a video that a test can finish. It
    // needs Services::ads to be set.
    ads->cacheRewarded();
    app->frame();
  }
  ~AdsGame() {
    // The manager goes first, while the services and the stage it works with still exist. The
    // directory is a member and outlives this body, so it is still there during the shutdown.
    ads.reset();
    Services::reset();
    MvkCore::shutdown();
    MvkCore::localSave.reset();
    Registry::resetForTests();
    KeyValueStore::setFolder("");
    Locale::lang = -1;
  }
  int savedCoins() {
    // Reads the file and not the profile in memory, so it shows what has really been saved.
    auto j = nlohmann::json::parse(SaveTestDir::read(dir.file("Vessa.json")));
    return j["player0"]["totalCoins"].get<int>();
  }

  SaveTestDir dir;
  std::shared_ptr<MvkScreen> screen;
  std::shared_ptr<VessaAds> ads;
};

}  // namespace

TEST(VessaAds, RewardTypes) {
  EXPECT_EQ(VessaAds::CONTINUE, "continue");
  EXPECT_EQ(VessaAds::DOUBLE_COINS, "doubleCoins");
  EXPECT_EQ(VessaAds::OPEN_ANOTHER, "openAnother");
}

TEST(VessaAds, AnEarnedRewardSavesThenThanksAndPaysOnlyOnOk) {
  struct Case {
    std::string type;
    int lang;
    std::string message;
  };
  for (const Case& c :
       {Case{"doubleCoins", 0, "Double reward!"}, Case{"continue", 0, Locale::TILES_CLEANED[0]},
        Case{"openAnother", 1, Locale::GIFT_UNLOCKED[1]}}) {
    auto service = std::make_shared<FakeAdService>();
    AdsGame g(service, c.lang);
    service->last().finishLoad();
    int paid = 0;
    g.ads->showRewarded(MvkRewardedObj::create(c.type, 1, [&paid] { ++paid; }));
    // Changed after the video was shown, so finding 321 in the file proves that the save happens
    // at the reward.
    Registry::player->totalCoins = 321;
    // Addressed by index, because the reward itself begins another video and last() would then
    // mean that one.
    service->videos[0]->reward();
    g.app->frame();

    EXPECT_EQ(g.savedCoins(), 321) << c.type;  // saved before the reward is applied
    auto popup = g.ads->rewardPopup();
    ASSERT_TRUE(popup) << c.type;
    EXPECT_EQ(popup->parent(), &g.stage());  // above the screen, not in it
    // The middle of the 1080 × 1920 stage. Inside the screen, the offset of 60 would have moved
    // it.
    EXPECT_DOUBLE_EQ(popup->x, 540);
    EXPECT_DOUBLE_EQ(popup->y, 960);
    EXPECT_EQ(popup->txtContent->text(), c.message);
    EXPECT_EQ(paid, 0);
    // The next video is already begun while the thanks are still showing.
    EXPECT_EQ(service->videos.size(), 2u);

    ASSERT_TRUE(g.harness->tapNode("btnOK"));
    EXPECT_EQ(paid, 1) << c.type;
    EXPECT_FALSE(g.ads->rewardPopup());
    // OK asks for yet another video, replacing the one begun at the reward.
    EXPECT_EQ(service->videos.size(), 3u);
    // The replacement has not finished loading, so nothing can be shown yet.
    EXPECT_FALSE(g.ads->isRewardedReady());
  }
}

TEST(VessaAds, TheSimulatedNetworkIsReadyAfterASecondAndRewardsOnlyAWatchedVideo) {
  auto service = std::make_shared<SimulatedAdService>(MvkAdOverlay::presenter("_Heavitas"));
  AdsGame g(service);
  EXPECT_FALSE(g.ads->isRewardedReady());
  // 0.9 and then 0.2 seconds step across the one-second loading time from both sides.
  g.harness->wait(0.9);
  EXPECT_FALSE(g.ads->isRewardedReady());
  g.harness->wait(0.2);
  ASSERT_TRUE(g.ads->isRewardedReady());

  // Closed early: the overlay goes, no thanks, no reward, no new video.
  int paid = 0;
  g.ads->showRewarded(MvkRewardedObj::create("doubleCoins", 1, [&paid] { ++paid; }));
  g.app->frame();
  Node* label = g.harness->find("txtAdLabel", true);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "Advertisement (simulated)");
  EXPECT_EQ(g.harness->find("txtAdCountdown")->text(), "5");
  g.harness->wait(2);
  // Two of the five seconds have passed.
  EXPECT_EQ(g.harness->find("txtAdCountdown")->text(), "3");
  // The ad takes every touch: the screen under it gets none.
  int screenTouches = 0;
  g.screen->on(EventType::Press, [&](Event&) { ++screenTouches; });
  g.harness->tap({240, 400});
  EXPECT_EQ(screenTouches, 0);
  ASSERT_TRUE(g.harness->tapNode("btnCloseAd"));
  EXPECT_EQ(g.harness->find("AdOverlay"), nullptr);
  // Together with the 2 seconds before, this passes the video's full 5, so a countdown still
  // running after the close would have paid by now.
  g.harness->wait(4);
  EXPECT_FALSE(g.ads->rewardPopup());
  EXPECT_EQ(paid, 0);
  // Four seconds would have been enough to load another video, so none was requested.
  EXPECT_FALSE(g.ads->isRewardedReady());
}

TEST(VessaAds, AWatchedSimulatedVideoRewardsThroughTheThanksPopup) {
  auto service = std::make_shared<SimulatedAdService>(MvkAdOverlay::presenter("_Heavitas"));
  AdsGame g(service);
  g.harness->wait(1.1);
  int paid = 0;
  g.ads->showRewarded(MvkRewardedObj::create("continue", 1, [&paid] { ++paid; }));
  // Stops just short of the 5 seconds; the next 0.2 takes it past the end.
  g.harness->wait(4.9);
  EXPECT_TRUE(g.harness->find("AdOverlay"));
  EXPECT_FALSE(g.ads->rewardPopup());
  g.harness->wait(0.2);
  EXPECT_EQ(g.harness->find("AdOverlay"), nullptr);
  ASSERT_TRUE(g.ads->rewardPopup());
  EXPECT_EQ(paid, 0);
  ASSERT_TRUE(g.harness->tapNode("btnOK"));
  EXPECT_EQ(paid, 1);
  // OK has asked for a new video, which again needs a second to load.
  g.harness->wait(1.1);
  EXPECT_TRUE(g.ads->isRewardedReady());
}

TEST(VessaAds, ManagerGoneWhileTheThanksAreUpStillPaysWithoutTouchingIt) {
  auto service = std::make_shared<FakeAdService>();
  AdsGame g(service);
  service->last().finishLoad();
  int paid = 0;
  g.ads->showRewarded(MvkRewardedObj::create("continue", 1, [&paid] { ++paid; }));
  service->videos[0]->reward();
  // Drops the fixture's manager while the popup stays on the stage. The popup's OK must carry the
  // reward itself and cope with the manager being gone.
  g.ads.reset();
  ASSERT_TRUE(g.harness->tapNode("btnOK"));
  EXPECT_EQ(paid, 1);
}
