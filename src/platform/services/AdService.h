#pragma once

#include <functional>
#include <memory>
#include <string>

// One rewarded video of an ad service: it loads, shows, and reports what
// happened through its three reports (they arrive on the program's thread).
class RewardedVideo {
 public:
  virtual ~RewardedVideo() = default;

  std::function<void()> onLoaded, onLoadError;
  std::function<void(const std::string& rewardType, int amount)> onRewardEarned;

  virtual void load() = 0;
  virtual bool isLoaded() const = 0;
  // Shows a loaded video; does nothing otherwise.
  virtual void show() = 0;
};

// The rewarded-video ad service of the device, for one ad network.
class AdService {
 public:
  virtual ~AdService() = default;
  virtual bool supportsNetwork(const std::string& network) const = 0;
  virtual bool runsOnAndroid() const = 0;
  virtual bool initialize(const std::string& network, const std::string& appId) = 0;
  virtual bool supportsRewarded() const = 0;
  virtual std::shared_ptr<RewardedVideo> createRewarded(const std::string& adUnitId) = 0;
};
