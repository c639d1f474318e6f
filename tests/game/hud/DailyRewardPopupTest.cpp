// The daily gift: which state opens, the countdown's texts and its end, the
// pick and its coins, and closing at each moment.
#include "game/hud/DailyRewardPopup.h"

#include <gtest/gtest.h>

#include <set>

#include "game/hud/DisplayCoins.h"
#include "game/hud/OkPopup.h"
#include "game/meta/LocalNotifications.h"
#include "game/meta/VessaAds.h"
#include "mavik/fx/MvkEmitter.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "platform/services/Services.h"
#include "support/FakeAdService.h"
#include "support/FakeNotificationService.h"
#include "support/HubFixture.h"

namespace {

// Times are in milliseconds, the unit of WallClock::nowMs(), while getRemainingSeconds() answers
// in seconds. The 64-bit type keeps products such as 253402297200 * SECOND from overflowing.
constexpr int64_t SECOND = 1000;
constexpr int64_t DAY = 86400 * SECOND;

// The analytics service, recording the resource events.
struct RecordingAnalytics : Analytics {
  struct Resource {
    int flow;
    std::string currency;
    double amount;
    std::string itemType, itemId;
  };
  // Kept in the order of the calls, so the first entry is the first gift's event and the second
  // one the video gift's.
  std::vector<Resource> resources;
  bool initialize(const AnalyticsConfig&) override { return true; }
  void addProgressionEvent(int, const std::string&) override {}
  void addResourceEvent(int flow, const std::string& currency, double amount,
                        const std::string& itemType, const std::string& itemId) override {
    resources.push_back({flow, currency, amount, itemType, itemId});
  }
  void setRemoteConfigListener(RemoteConfigListener) override {}
};

struct GiftFixture : HubFixture {
  // These statics outlive the fixture, and several tests build one fixture per loop turn, so each
  // must leave none of its ads, services or notification state to the next. The core is shut down
  // first, while the services are still in place.
  ~GiftFixture() {
    MvkCore::shutdown();
    Registry::vessaAds = nullptr;
    Services::reset();
    LocalNotifications::resetForTests();
  }
  // Puts the popup on the title, opening one first if there is none, and hands it the title's
  // counter as the place the coins fly to. The returned pointer keeps the popup alive after it
  // closes, which lets a test still ask it disposed().
  std::shared_ptr<DailyRewardPopup> open() {
    if (!title()) openTitle();
    auto p = std::make_shared<DailyRewardPopup>(title()->coins());
    title()->addChild(p);
    harness->frames(1);
    return p;
  }
  // Finds the popup now on the stage, which may be another object than the one open() returned,
  // since the end of a countdown replaces it. Null when none is shown.
  std::shared_ptr<DailyRewardPopup> shownPopup() {
    Node* n = harness->find("DailyRewardPopup");
    return n ? std::static_pointer_cast<DailyRewardPopup>(n->shared_from_this()) : nullptr;
  }
  // A gift picked msAgo before now.
  void pickedAgo(int64_t msAgo) {
    // The flag and the time go together, as after a real pick. A negative msAgo puts the pick
    // ahead of the clock.
    player().hasRetrievedDailyReward = true;
    player().latestUpdateOnDailyReward = double(WallClock::nowMs() - msAgo);
  }
};

TEST(DailyRewardPopup, RemainingSecondsCountFromTheLatestPick) {
  GiftFixture hub;
  EXPECT_LT(DailyRewardPopup::getRemainingSeconds(), -1e9);  // a fresh profile
  EXPECT_TRUE(DailyRewardPopup::isGiftDue());
  hub.pickedAgo(2 * 3600 * SECOND + 500);
  EXPECT_DOUBLE_EQ(DailyRewardPopup::getRemainingSeconds(), 22 * 3600 - 0.5);
  EXPECT_FALSE(DailyRewardPopup::isGiftDue());
  hub.pickedAgo(DAY);
  EXPECT_DOUBLE_EQ(DailyRewardPopup::getRemainingSeconds(), 0);
  EXPECT_TRUE(DailyRewardPopup::isGiftDue());
  // A clock set back an hour since the pick: the wait is a day from now, never longer.
  hub.pickedAgo(-3600 * SECOND);
  EXPECT_DOUBLE_EQ(DailyRewardPopup::getRemainingSeconds(), 24 * 3600);
  WallClock::advance(3600 * SECOND);
  EXPECT_DOUBLE_EQ(DailyRewardPopup::getRemainingSeconds(), 23 * 3600);
}

// The waiting text in English and French, one space before the time (the
// English text of the table ends with a space of its own).
const std::string WAIT_TEXT[] = {
    "You already collected your free gift!\n\nA new one will be available in",
    "Vous avez déjà récupéré votre cadeau !\n\nUn nouveau sera disponible dans"};
std::string countdown(const std::string& time) { return WAIT_TEXT[Locale::lang] + " " + time; }

TEST(DailyRewardPopup, TheCountdownShowsTheTimeLeft) {
  struct Case {
    int64_t msLeft;
    int lang;
    std::string text;
  };
  const std::string en = WAIT_TEXT[0], fr = WAIT_TEXT[1];
  for (auto c : {Case{DAY - 30 * SECOND, 0, en + " 23h59"}, Case{30 * SECOND, 0, en + " 0:30"},
                 Case{3599 * SECOND, 0, en + " 59:59"}, Case{5 * SECOND, 1, fr + " 0:05"},
                 Case{3600 * SECOND, 1, fr + " 1h00"}}) {
    GiftFixture hub;
    Locale::lang = c.lang;
    hub.pickedAgo(DAY - c.msLeft);
    auto popup = hub.open();
    EXPECT_TRUE(popup->isWaiting());
    EXPECT_EQ(hub.textOf("txtCountdown"), c.text);
    EXPECT_FALSE(hub.harness->find("gift0"));
  }
}

// The calendar in 64 bits: a gift taken an hour ago reads 23h00 whatever
// the year, past 32-bit seconds (2038) and 64-bit nanoseconds (2262) alike.
TEST(DailyRewardPopup, TheCountdownHoldsFrom1970To9999) {
  for (int64_t seconds : {int64_t(0), int64_t(2147483648), int64_t(9223372800),
                          int64_t(10413792000), int64_t(253402297200)}) {
    GiftFixture hub;
    WallClock::set(seconds * SECOND + 3600 * SECOND);
    hub.pickedAgo(3600 * SECOND);
    EXPECT_DOUBLE_EQ(DailyRewardPopup::getRemainingSeconds(), 23 * 3600) << seconds;
    hub.open();
    EXPECT_EQ(hub.textOf("txtCountdown"), countdown("23h00")) << seconds;
  }
}

// A pick saved ahead of the clock (taken while the clock read a far
// future date, or the clock set back since): the wait is one period from
// the moment the clock is seen right, never a century, and the pick's time
// is saved as that moment.
TEST(DailyRewardPopup, APickAheadOfTheClockWaitsOnePeriodAtMost) {
  for (int64_t ahead : {int64_t(3600), int64_t(100) * 366 * 86400, int64_t(253402297200)}) {
    GiftFixture hub;
    hub.pickedAgo(-ahead * SECOND);
    auto popup = hub.open();
    EXPECT_TRUE(popup->isWaiting());
    EXPECT_EQ(hub.textOf("txtCountdown"), countdown("24h00")) << ahead;
    EXPECT_EQ(hub.player().latestUpdateOnDailyReward, double(WallClock::nowMs())) << ahead;
    EXPECT_EQ(hub.saved()["latestUpdateOnDailyReward"].get<double>(), double(WallClock::nowMs()))
        << ahead;
    WallClock::advance(DAY - 30 * SECOND);
    hub.harness->wait(1);
    EXPECT_EQ(hub.textOf("txtCountdown"), countdown("0:30")) << ahead;
    WallClock::advance(30 * SECOND);
    EXPECT_TRUE(DailyRewardPopup::isGiftDue()) << ahead;
  }
}

TEST(DailyRewardPopup, TheCountdownTicksAndTurnsIntoTheChoiceWhenItEnds) {
  GiftFixture hub;
  hub.pickedAgo(DAY - 3 * SECOND);
  auto waiting = hub.open();
  EXPECT_EQ(hub.textOf("txtCountdown"), countdown("0:03"));
  WallClock::advance(SECOND);
  hub.harness->wait(1);
  EXPECT_EQ(hub.textOf("txtCountdown"), countdown("0:02"));
  WallClock::advance(2 * SECOND);
  hub.harness->wait(1);
  EXPECT_TRUE(waiting->disposed());
  auto choice = hub.shownPopup();
  ASSERT_TRUE(choice);
  EXPECT_NE(choice, waiting);
  EXPECT_FALSE(choice->isWaiting());
  EXPECT_TRUE(hub.shown("gift0"));
  EXPECT_EQ(hub.textOf("txtInstructions"), Locale::DR_INSTRUCTIONS[0]);
}

TEST(DailyRewardPopup, TheTimerEndsAfterItsTicksEvenIfTheClockStands) {
  GiftFixture hub;
  hub.pickedAgo(DAY - 2 * SECOND);
  auto first = hub.open();
  hub.harness->wait(2.1);  // two ticks: the timer has run all of them
  EXPECT_TRUE(first->disposed());
  // The calendar stood still, so the new popup waits on with the time left.
  auto next = hub.shownPopup();
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->isWaiting());
  EXPECT_EQ(hub.textOf("txtCountdown"), countdown("0:02"));
  WallClock::advance(2 * SECOND);
  hub.harness->wait(1);
  ASSERT_TRUE(hub.shownPopup());
  EXPECT_FALSE(hub.shownPopup()->isWaiting());
}

TEST(DailyRewardPopup, APickPaysTenFifteenOrTwentyCoinsAndStartsThePeriod) {
  std::set<int> amounts;
  for (int run = 0; run < 12; ++run) {
    GiftFixture hub;
    // Fixed seeds make each run repeatable, and a new one per run varies the amounts. run % 3
    // picks each of the three gifts four times.
    Random::main().seed(100 + run);
    hub.player().totalCoins = 250;
    auto popup = hub.open();
    ASSERT_FALSE(popup->isWaiting());
    ASSERT_TRUE(hub.tap("gift" + std::to_string(run % 3)));
    // The pick is saved at once; the coins come when the gifts have settled.
    EXPECT_TRUE(hub.player().hasRetrievedDailyReward);
    EXPECT_EQ(hub.player().latestUpdateOnDailyReward, double(HubFixture::TEN_O_CLOCK));
    EXPECT_EQ(hub.saved()["hasRetrievedDailyReward"], true);
    // The pick is recorded before its coins are paid, so the period has already started even while
    // the total is unchanged.
    EXPECT_EQ(hub.player().totalCoins, 250);
    auto* picked = dynamic_cast<MvkButton*>(hub.harness->find("gift" + std::to_string(run % 3)));
    EXPECT_TRUE(picked->selected());
    // Just past the 0.5 s after which the coins appear and are added to the profile.
    hub.harness->wait(0.6);
    int gained = hub.player().totalCoins - 250;
    EXPECT_TRUE(gained == 10 || gained == 15 || gained == 20) << gained;
    EXPECT_EQ(hub.saved()["totalCoins"], hub.player().totalCoins);
    amounts.insert(gained);
    // The gifts have settled at 160 points and no longer react.
    for (int i = 0; i < 3; ++i) {
      auto* g = hub.harness->find("gift" + std::to_string(i));
      EXPECT_DOUBLE_EQ(g->y, 160);
      EXPECT_FALSE(g->mouseEnabled);
    }
    int total = hub.player().totalCoins;
    // The result of the tap is not checked, as the gift no longer reacts; what counts is that the
    // total stays the same.
    hub.tap("gift" + std::to_string((run + 1) % 3));
    hub.harness->wait(0.6);
    EXPECT_EQ(hub.player().totalCoins, total);
  }
  // Two different amounts over twelve runs show that the gain is drawn and not fixed, without
  // asking the seeds to give all three.
  EXPECT_GE(amounts.size(), 2u);
}

TEST(DailyRewardPopup, ClosingBeforeAPickSavesNothing) {
  GiftFixture hub;
  hub.open();
  ASSERT_TRUE(hub.tap("btnClose"));
  EXPECT_FALSE(hub.harness->find("DailyRewardPopup"));
  EXPECT_FALSE(hub.player().hasRetrievedDailyReward);
  EXPECT_TRUE(DailyRewardPopup::isGiftDue());
  // A missing key and a false one both mean that no pick was saved. The key is looked up before it
  // is read.
  EXPECT_FALSE(hub.saved().contains("hasRetrievedDailyReward") &&
               hub.saved()["hasRetrievedDailyReward"] == true);
}

TEST(DailyRewardPopup, ClosedWhileTheGiftsSettleThePickStillPays) {
  GiftFixture hub;
  hub.open();
  ASSERT_TRUE(hub.tap("gift1"));
  // No frame time passes between the pick and the close, so the 0.5 s of settling has not run:
  // closing has to pay the coins itself, at once.
  ASSERT_TRUE(hub.tap("btnClose"));
  int gained = hub.player().totalCoins;
  EXPECT_TRUE(gained == 10 || gained == 15 || gained == 20) << gained;
  EXPECT_EQ(hub.saved()["totalCoins"], gained);
  EXPECT_EQ(hub.textOf("txtCoins"), std::to_string(gained));  // the title shows them
  hub.harness->wait(1);
  // The settling that was cut short must not pay a second time once its delay has passed.
  EXPECT_EQ(hub.player().totalCoins, gained);
  EXPECT_FALSE(DailyRewardPopup::isGiftDue());
}

TEST(DailyRewardPopup, ClosedWhileItsCoinsCountUpTheTitleShowsTheTotal) {
  // From the coins' appearance (0.5 s after the pick): before the bounce,
  // after three of its steps, on its last move.
  for (double after : {0.3, 0.6 + 3 * 0.07, 0.6 + 9.5 * 0.07}) {
    SCOPED_TRACE(after);
    GiftFixture hub;
    hub.player().totalCoins = 250;
    hub.open();
    ASSERT_TRUE(hub.tap("gift0"));
    // For the second case that is 0.5 + 0.6 + 0.21 = 1.31 s after the pick: the coins have flown
    // for 0.6 s and three bounce steps of 0.07 s are done.
    hub.harness->wait(0.5 + after);
    ASSERT_TRUE(hub.harness->find("giftCoins0"));
    ASSERT_TRUE(hub.tap("btnClose"));
    EXPECT_FALSE(hub.harness->find("DailyRewardPopup"));
    std::string total = std::to_string(hub.player().totalCoins);
    EXPECT_EQ(hub.textOf("txtCoins"), total);
    // The counter's own number is checked as well as its text, since the count-up writes the text
    // step by step.
    EXPECT_EQ(hub.title()->coins()->nbCoins(), hub.player().totalCoins);
    hub.harness->wait(2);
    // The total must still stand after the time the rest of the bounce would have taken: no late
    // step may write an older count over it.
    EXPECT_EQ(hub.textOf("txtCoins"), total);
  }
}

TEST(DailyRewardPopup, TheCoinBurstTakesNoTouches) {
  GiftFixture hub;
  hub.open();
  ASSERT_TRUE(hub.tap("gift2"));
  hub.harness->wait(0.5);  // the coins appear
  auto* coins = dynamic_cast<DisplayCoins*>(hub.harness->find("giftCoins2"));
  ASSERT_TRUE(coins);
  // Samples the flight every 0.1 s. At each visible coin's position the stage is asked what a
  // touch would hit, and neither that node nor one of its parents may be a particle or an emitter.
  for (double t = 0; t < 0.6; t += 0.1) {
    int over = 0;
    for (auto& e : coins->emitters())
      for (auto& p : e->particles()) {
        // A coin without a parent has left the stage, or is not on it yet, and has no position
        // there to test.
        if (!p->parent() || !p->visible) continue;
        Point at = p->parent()->localToGlobal({p->x, p->y});
        Node* hit = hub.stage().hitTest(at);
        ++over;
        for (Node* n = hit; n; n = n->parent())
          EXPECT_FALSE(dynamic_cast<MvkParticle*>(n) || dynamic_cast<MvkEmitter*>(n));
      }
    // Without this the checks above would pass even if no coin were on the stage.
    EXPECT_GT(over, 0);
    hub.harness->wait(0.1);
  }
  // The cross under the flying coins closes the popup.
  ASSERT_TRUE(hub.tap("btnClose"));
  EXPECT_FALSE(hub.harness->find("DailyRewardPopup"));
}

TEST(DailyRewardPopup, TheWaitingPopupClosesByOkOrCross) {
  for (const char* closer : {"btnOK", "btnClose"}) {
    GiftFixture hub;
    hub.pickedAgo(3600 * SECOND);
    hub.open();
    ASSERT_TRUE(hub.tap(closer)) << closer;
    EXPECT_FALSE(hub.harness->find("DailyRewardPopup")) << closer;
    // An hour-old pick leaves a long wait, so the timer was still running when the popup closed.
    // Two seconds would give it two more ticks.
    hub.harness->wait(2);  // no tick runs on the closed popup
    EXPECT_FALSE(hub.harness->find("DailyRewardPopup")) << closer;
  }
}

TEST(DailyRewardPopup, TheCoinsFlyIntoTheTitlesCounterAndAreReported) {
  GiftFixture hub;
  auto analytics = std::make_shared<RecordingAnalytics>();
  Services::analytics = analytics;
  hub.player().totalCoins = 250;
  hub.open();
  EXPECT_EQ(hub.textOf("txtCoins"), "250");
  // The title's counter is drawn above the popup and its veil.
  auto title = hub.title();
  // The last child is drawn on top.
  EXPECT_EQ(title->getChildIndex(title->coins().get()), title->numChildren() - 1);
  ASSERT_TRUE(hub.tap("gift2"));
  // Only just after the coins appear, at 0.5 s: the profile is paid and the event sent, while the
  // title's counter has not begun its bounce.
  hub.harness->wait(0.55);
  int gained = hub.player().totalCoins - 250;
  auto* shown = hub.harness->find("giftCoins2");
  ASSERT_TRUE(shown);
  EXPECT_EQ(hub.textOf("txtGiftCoins"), std::to_string(gained));
  auto* gift = hub.harness->find("gift2");
  EXPECT_DOUBLE_EQ(shown->x, gift->x + 30);
  EXPECT_DOUBLE_EQ(shown->y, gift->y - 50);
  ASSERT_EQ(analytics->resources.size(), 1u);
  auto& e = analytics->resources[0];
  EXPECT_EQ(e.flow, Analytics::Source);
  EXPECT_EQ(e.currency, "coins");
  EXPECT_EQ(e.amount, gained);
  EXPECT_EQ(e.itemType, "dailyReward");
  EXPECT_EQ(e.itemId, "dailyRewardFree");
  // The counter counts up from the old total during its bounce.
  hub.harness->wait(1.5);
  // By now 2.05 s have passed since the pick. The count-up ended at about 1.8 s: 0.5 s of
  // settling, 0.6 s of flight and ten moves of 0.07 s.
  EXPECT_EQ(hub.textOf("txtCoins"), std::to_string(250 + gained));
  // No video: neither the second gift nor an OK is offered.
  EXPECT_FALSE(hub.shown("btnRewarded"));
  EXPECT_FALSE(hub.harness->find("btnOK"));
}

TEST(DailyRewardPopup, AVideoOpensASecondGift) {
  GiftFixture hub;
  auto analytics = std::make_shared<RecordingAnalytics>();
  Services::analytics = analytics;
  auto ads = std::make_shared<FakeAdService>();
  Services::ads = ads;
  Registry::vessaAds = std::make_shared<VessaAds>("and~app", "ios~app");
  // The video is requested and loaded before the popup opens, so one is ready when the first gift
  // has been picked.
  Registry::vessaAds->cacheRewarded();
  ads->last().finishLoad();
  auto popup = hub.open();
  EXPECT_FALSE(hub.shown("btnRewarded"));  // hidden until a gift is picked
  ASSERT_TRUE(hub.tap("gift0"));
  hub.harness->wait(0.6);
  ASSERT_TRUE(hub.shown("btnRewarded"));
  ASSERT_TRUE(hub.tap("btnRewarded"));
  // The button goes as soon as it is tapped, so the same offer cannot be taken twice.
  EXPECT_FALSE(hub.shown("btnRewarded"));
  EXPECT_EQ(ads->videos[0]->shows, 1);
  // The reward goes through two stages: the service reports it, which brings up a thanks popup,
  // and the OK of that popup then opens the second gift.
  ads->videos[0]->reward();
  hub.harness->frames(1);
  auto thanks = Registry::vessaAds->rewardPopup();
  ASSERT_TRUE(thanks);
  EXPECT_EQ(thanks->txtContent->text(), Locale::GIFT_UNLOCKED[0]);
  EXPECT_FALSE(popup->hasWatchedRewarded());  // only once the thanks are confirmed
  ASSERT_TRUE(hub.tap("btnOK"));
  EXPECT_TRUE(popup->hasWatchedRewarded());
  // The gift already picked stays closed; the others react again.
  EXPECT_FALSE(hub.harness->find("gift0")->mouseEnabled);
  EXPECT_TRUE(hub.harness->find("gift1")->mouseEnabled);

  // Yet another video has loaded: after the second pick, OK closes.
  ads->last().finishLoad();
  // Read after the first gift was paid, so the check below sees the second gain alone.
  int before = hub.player().totalCoins;
  ASSERT_TRUE(hub.tap("gift1"));
  hub.harness->wait(0.6);
  EXPECT_GT(hub.player().totalCoins, before);
  ASSERT_EQ(analytics->resources.size(), 2u);
  EXPECT_EQ(analytics->resources[0].itemId, "dailyRewardFree");
  // The item id tells the gift earned by a video from the free one.
  EXPECT_EQ(analytics->resources[1].itemId, "dailyRewardRV");
  EXPECT_FALSE(hub.shown("btnRewarded"));
  ASSERT_TRUE(hub.shown("btnOK"));
  ASSERT_TRUE(hub.tap("btnOK"));
  EXPECT_FALSE(hub.harness->find("DailyRewardPopup"));
}

TEST(DailyRewardPopup, TheTitleReplacedMidFlightOrMidCountdownLeavesNothingRunning) {
  for (double at : {0.2, 0.7, 1.0}) {
    GiftFixture hub;
    hub.open();
    ASSERT_TRUE(hub.tap("gift0"));
    hub.harness->wait(at);  // before the coins, during their flight, during the bounce
    // Replaces the title, and the popup with it, while the pick is in progress. At 0.2 s the coins
    // have not been paid yet, so leaving must pay them, and the new title must show them.
    hub.openTitle();
    hub.harness->wait(2);
    int coins = hub.player().totalCoins;
    // The profile starts without coins, so the total is exactly one gift: neither lost nor paid
    // twice.
    EXPECT_TRUE(coins == 10 || coins == 15 || coins == 20) << at << ": " << coins;
    EXPECT_EQ(hub.textOf("txtCoins"), std::to_string(coins)) << at;
  }
  GiftFixture hub;
  hub.pickedAgo(DAY - 2 * SECOND);
  hub.open();
  hub.openTitle();
  // The calendar is moved past the end of the period, so a tick still running would find the gift
  // due and open the choice.
  WallClock::advance(3 * SECOND);
  hub.harness->wait(3);  // no tick of the gone popup opens a new one
  EXPECT_FALSE(hub.harness->find("DailyRewardPopup"));
}

TEST(DailyRewardPopup, ClosingAsksForNotificationsOnlyWhileNeverAsked) {
  struct Case {
    NotificationStatus status;
    bool asks;
  };
  for (auto c :
       {Case{NotificationStatus::NotDetermined, true}, Case{NotificationStatus::Authorised, false},
        Case{NotificationStatus::Denied, false}}) {
    GiftFixture hub;
    auto service = std::make_shared<FakeNotificationService>();
    service->statusAnswer = c.status;
    // The fake must be in place before init(), so that the start-up already talks to it and gets
    // the status of the case.
    LocalNotifications::useService(service);
    LocalNotifications::init();
    hub.open();
    ASSERT_TRUE(hub.tap("btnClose"));
    EXPECT_FALSE(hub.harness->find("DailyRewardPopup"));
    EXPECT_EQ(hub.shown("OkPopup"), c.asks);
    // The remaining steps deal with the request popup, which is shown only in the first case.
    if (!c.asks) continue;
    auto* request = dynamic_cast<OkPopup*>(hub.harness->find("OkPopup"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->txtContent->text(), Locale::NOTIF_REQ_GIFT[0]);
    EXPECT_DOUBLE_EQ(request->txtContent->fontSize(), 22);
    ASSERT_TRUE(hub.tap("btnOK"));
    EXPECT_FALSE(hub.harness->find("OkPopup"));
    // The game's own popup comes first; the service is asked for the permission once, after OK.
    EXPECT_EQ(service->permissionQuestions, 1);
  }
}

}  // namespace
