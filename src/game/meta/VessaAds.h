#pragma once

#include <memory>
#include <string>

#include "mavik/meta/MvkAds.h"

class OkPopup;

// The game's rewarded videos: the three kinds of reward, and the thanks
// that follow an earned one (the profile saved, then a message whose OK
// hands the reward to the screen that asked for it).
class VessaAds : public MvkAds {
 public:
  static inline const std::string CONTINUE = "continue";
  static inline const std::string DOUBLE_COINS = "doubleCoins";
  static inline const std::string OPEN_ANOTHER = "openAnother";

  using MvkAds::MvkAds;

  // The thanks popup while it is shown (tests, scripts), else null.
  std::shared_ptr<OkPopup> rewardPopup() const;

 protected:
  void displayRewardedPopup() override;

 private:
  std::weak_ptr<OkPopup> popup_;
};
