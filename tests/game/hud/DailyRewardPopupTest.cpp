// The daily gift: which state opens, the countdown's texts and its end, the
// pick and its coins, and closing at each moment.
#include "game/hud/DailyRewardPopup.h"

#include <gtest/gtest.h>

#include <set>

#include "mavik/ui/MvkButton.h"
#include "support/HubFixture.h"

namespace {

constexpr int64_t SECOND = 1000;
constexpr int64_t DAY = 86400 * SECOND;

struct GiftFixture : HubFixture {
  std::shared_ptr<DailyRewardPopup> open() {
    if (!title()) openTitle();
    auto p = std::make_shared<DailyRewardPopup>(nullptr);
    title()->addChild(p);
    harness->frames(1);
    return p;
  }
  std::shared_ptr<DailyRewardPopup> shownPopup() {
    Node* n = harness->find("DailyRewardPopup");
    return n ? std::static_pointer_cast<DailyRewardPopup>(n->shared_from_this()) : nullptr;
  }
  // A gift picked msAgo before now.
  void pickedAgo(int64_t msAgo) {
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
  // A clock set back lengthens the wait beyond a day.
  hub.pickedAgo(-3600 * SECOND);
  EXPECT_DOUBLE_EQ(DailyRewardPopup::getRemainingSeconds(), 25 * 3600);
}

TEST(DailyRewardPopup, TheCountdownShowsTheTimeLeft) {
  struct Case {
    int64_t msLeft;
    int lang;
    std::string text;
  };
  const std::string en = Locale::DR_COMPLETED[0], fr = Locale::DR_COMPLETED[1];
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
  // English ends its text with a space: two before the time; French one.
  EXPECT_EQ(en.back(), ' ');
  EXPECT_NE(fr.back(), ' ');
}

TEST(DailyRewardPopup, TheCountdownTicksAndTurnsIntoTheChoiceWhenItEnds) {
  GiftFixture hub;
  hub.pickedAgo(DAY - 3 * SECOND);
  auto waiting = hub.open();
  EXPECT_EQ(hub.textOf("txtCountdown"), Locale::DR_COMPLETED[0] + " 0:03");
  WallClock::advance(SECOND);
  hub.harness->wait(1);
  EXPECT_EQ(hub.textOf("txtCountdown"), Locale::DR_COMPLETED[0] + " 0:02");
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
  EXPECT_EQ(hub.textOf("txtCountdown"), Locale::DR_COMPLETED[0] + " 0:02");
  WallClock::advance(2 * SECOND);
  hub.harness->wait(1);
  ASSERT_TRUE(hub.shownPopup());
  EXPECT_FALSE(hub.shownPopup()->isWaiting());
}

TEST(DailyRewardPopup, APickPaysTenFifteenOrTwentyCoinsAndStartsThePeriod) {
  std::set<int> amounts;
  for (int run = 0; run < 12; ++run) {
    GiftFixture hub;
    Random::main().seed(100 + run);
    hub.player().totalCoins = 250;
    auto popup = hub.open();
    ASSERT_FALSE(popup->isWaiting());
    ASSERT_TRUE(hub.tap("gift" + std::to_string(run % 3)));
    // The pick is saved at once; the coins come when the gifts have settled.
    EXPECT_TRUE(hub.player().hasRetrievedDailyReward);
    EXPECT_EQ(hub.player().latestUpdateOnDailyReward, double(HubFixture::TEN_O_CLOCK));
    EXPECT_EQ(hub.saved()["hasRetrievedDailyReward"], true);
    EXPECT_EQ(hub.player().totalCoins, 250);
    auto* picked = dynamic_cast<MvkButton*>(hub.harness->find("gift" + std::to_string(run % 3)));
    EXPECT_TRUE(picked->selected());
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
    hub.tap("gift" + std::to_string((run + 1) % 3));
    hub.harness->wait(0.6);
    EXPECT_EQ(hub.player().totalCoins, total);
  }
  EXPECT_GE(amounts.size(), 2u);
}

TEST(DailyRewardPopup, ClosingBeforeAPickSavesNothing) {
  GiftFixture hub;
  hub.open();
  ASSERT_TRUE(hub.tap("btnClose"));
  EXPECT_FALSE(hub.harness->find("DailyRewardPopup"));
  EXPECT_FALSE(hub.player().hasRetrievedDailyReward);
  EXPECT_TRUE(DailyRewardPopup::isGiftDue());
  EXPECT_FALSE(hub.saved().contains("hasRetrievedDailyReward") &&
               hub.saved()["hasRetrievedDailyReward"] == true);
}

TEST(DailyRewardPopup, ClosedWhileTheGiftsSettleThePickStillPays) {
  GiftFixture hub;
  hub.open();
  ASSERT_TRUE(hub.tap("gift1"));
  ASSERT_TRUE(hub.tap("btnClose"));
  int gained = hub.player().totalCoins;
  EXPECT_TRUE(gained == 10 || gained == 15 || gained == 20) << gained;
  EXPECT_EQ(hub.saved()["totalCoins"], gained);
  hub.harness->wait(1);
  EXPECT_EQ(hub.player().totalCoins, gained);
  EXPECT_FALSE(DailyRewardPopup::isGiftDue());
}

TEST(DailyRewardPopup, TheWaitingPopupClosesByOkOrCross) {
  for (const char* closer : {"btnOK", "btnClose"}) {
    GiftFixture hub;
    hub.pickedAgo(3600 * SECOND);
    hub.open();
    ASSERT_TRUE(hub.tap(closer)) << closer;
    EXPECT_FALSE(hub.harness->find("DailyRewardPopup")) << closer;
    hub.harness->wait(2);  // no tick runs on the closed popup
    EXPECT_FALSE(hub.harness->find("DailyRewardPopup")) << closer;
  }
}

}  // namespace
