#pragma once

#include <functional>
#include <memory>
#include <string>

// One request for a rewarded video: the kind of reward, its amount, and
// what to run once the player has earned it and confirmed the message.
class MvkRewardedObj {
 public:
  MvkRewardedObj(std::string rewardedType, int rewardedQty, std::function<void()> rewardedCB,
                 std::function<void()> rewardedCanceledCB = nullptr)
      : rewardedType(std::move(rewardedType)),
        rewardedQty(rewardedQty),
        rewardedCB(std::move(rewardedCB)),
        rewardedCanceledCB(std::move(rewardedCanceledCB)) {}
  template <class... Args>
  static std::shared_ptr<MvkRewardedObj> create(Args&&... args) {
    return std::make_shared<MvkRewardedObj>(std::forward<Args>(args)...);
  }

  std::string rewardedType;
  int rewardedQty;
  std::function<void()> rewardedCB;
  std::function<void()> rewardedCanceledCB;  // no request of the game sets it
};
