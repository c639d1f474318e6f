#pragma once

#include <array>
#include <memory>

#include "mavik/ui/MvkPopup.h"
#include "platform/time/FrameClock.h"

class DisplayCoins;
class MvkButton;
class MvkText;

// The free gift of coins, once a day, over the title screen. When a gift is
// due: three closed gifts; the one tapped opens, its coins fly into the
// title's counter, and a rewarded video may open a second one. Otherwise a
// countdown to the next gift, which turns into the choice when it ends.
class DailyRewardPopup : public MvkPopup {
 public:
  // What a display rebuilt at a new size carries over to the popup made again.
  struct State {
    bool waiting = false;
    std::array<int, 3> amounts{};  // the coins shown above each opened gift; 0: closed
    std::array<bool, 3> giftsTouchable{true, true, true};
    bool watchedRewarded = false, rewardedShown = false, okShown = false;
    // A video asked for: its reward goes to whichever popup this points at.
    std::shared_ptr<std::weak_ptr<Node>> rewardTo;
    bool picked() const { return amounts[0] || amounts[1] || amounts[2]; }
  };

  // again: the popup as a rebuilt display's old one stood (its gifts opened,
  // the second-gift offer), nothing picked, paid or saved again.
  explicit DailyRewardPopup(std::shared_ptr<DisplayCoins> playerCoins,
                            const State* again = nullptr);

  // DAILY_REWARDS_TIME × 60 − (now − latestUpdateOnDailyReward) / 1000: the
  // seconds until the next gift, negative once the period has run out (far
  // below zero on a fresh profile). Now comes from the wall clock. A pick
  // saved later than now (a clock that went back) is set to now and saved:
  // the wait is never longer than the period.
  static double getRemainingSeconds();
  // Never taken, or the period has run out.
  static bool isGiftDue();

  bool isWaiting() const { return waiting_; }
  bool hasWatchedRewarded() const { return watchedRewarded_; }
  State state() const;
  // No gift picked whose coins are still to come.
  bool settled() const { return picksUnpaid_ == 0; }

  void dispose() override;

  std::string typeName() const override { return "DailyRewardPopup"; }

 protected:
  void onAddedToStage() override;

 private:
  void buildWaiting();
  void buildChoice();
  void tick();
  void updateCountdown();
  void endCountdown();
  void pick(int i);
  static int drawAmount();  // one of DAILY_COINS_QTIES, at random
  void showCoins(int i);
  void payCoins(int amount);
  void openAnother();
  void onRewardWatched();
  void addOkButton();
  void close();

  void raisePlayerCoins();
  void resume(const State& again);
  void showAmount(int i, int amount, bool fly = true);
  void reportGift(int amount);
  static bool rewardedReady();
  void requestRewarded();
  static bool notificationsNotAsked();

  std::shared_ptr<DisplayCoins> playerCoins_;
  std::shared_ptr<MvkText> text_;
  bool waiting_ = false;
  bool watchedRewarded_ = false;
  int ticksLeft_ = 0;
  int picksUnpaid_ = 0;  // gifts picked whose coins are not shown yet
  bool okShown_ = false;
  std::array<int, 3> amounts_{};
  std::shared_ptr<std::weak_ptr<Node>> rewardTo_;
  FrameClock::CallId timer_ = 0;
  std::shared_ptr<MvkButton> rewarded_;
  std::array<std::shared_ptr<MvkButton>, 3> gifts_;
  std::array<std::shared_ptr<DisplayCoins>, 3> giftCoins_;
};
