#pragma once

#include <functional>
#include <memory>

#include "mavik/ui/MvkPopup.h"

class DisplayCoins;
class MvkButton;
class Score;

// The popup that closes every level: the result, the level's coins paid
// with the fly-in on a win, one rewarded video a game (+5 moves on a loss,
// doubled coins on a win), NEXT or REPLAY, Share, and home. It only builds
// itself, pays the fixed reward and calls back; the game screen carries out
// what each button means.
class EndGamePopup : public MvkPopup {
 public:
  using Callback = std::function<void()>;
  EndGamePopup(Callback onRVToContinueCB, Callback onRVToDoubleCoinsCB, Callback onContinueCB,
               Callback onHomeCB, Callback onShareCB, Callback onRestartCB, Callback onNextCB,
               std::shared_ptr<DisplayCoins> coins, std::shared_ptr<Score> score,
               bool hasSeenRewardedAd, bool hasWon = false);

  const std::shared_ptr<DisplayCoins>& coins() const { return coins_; }
  const std::shared_ptr<MvkButton>& btnRewarded() const { return btnRewarded_; }
  const std::shared_ptr<DisplayCoins>& gainedCoins() const { return gainedCoins_; }
  bool hasWon() const { return hasWon_; }

  void dispose() override;

  std::string typeName() const override { return "EndGamePopup"; }

 private:
  Callback onRVToContinue_, onRVToDoubleCoins_, onContinue_, onHome_, onShare_, onRestart_, onNext_;
  std::shared_ptr<DisplayCoins> coins_;
  std::shared_ptr<Score> score_;
  std::shared_ptr<DisplayCoins> gainedCoins_;
  std::shared_ptr<MvkButton> btnRewarded_;
  bool hasWon_;
};
