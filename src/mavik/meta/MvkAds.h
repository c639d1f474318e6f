#pragma once

#include <memory>
#include <string>

#include "mavik/meta/MvkRewardedObj.h"

class AdService;
class RewardedVideo;

// The manager of rewarded videos: sets the device's ad service up for the
// network, keeps one video loaded in advance, shows it for a request and
// reports an earned reward to displayRewardedPopup. Without an ad service
// (the desktop's default) no video is ever ready.
class MvkAds {
 public:
  static constexpr const char* NETWORK = "admob";

  // The ad network's application identifiers; service null takes
  // Services::ads, the program's one.
  explicit MvkAds(std::string andAppKey, std::string iosAppKey = "",
                  std::shared_ptr<AdService> service = nullptr);
  virtual ~MvkAds();
  MvkAds(const MvkAds&) = delete;
  MvkAds& operator=(const MvkAds&) = delete;

  // The ad unit identifiers, set right after construction.
  std::string andRewardedID, iosRewardedID;

  // Starts loading a new video, which replaces the current one.
  void cacheRewarded();
  // Makes rewardedObj the current request and shows the loaded video, if any.
  void showRewarded(std::shared_ptr<MvkRewardedObj> rewardedObj);
  bool isRewardedReady() const;

  std::shared_ptr<MvkRewardedObj> currentRequest() const { return request_; }
  bool isSetUp() const { return setUp_; }

 protected:
  // Runs when a reward has been reported; the base does nothing.
  virtual void displayRewardedPopup() {}
  // Expires with the manager: deferred work of a subclass checks it.
  std::weak_ptr<int> aliveToken() const { return alive_; }

 private:
  void onRewardEarned();

  std::shared_ptr<AdService> service_;
  bool setUp_ = false;
  std::shared_ptr<RewardedVideo> rewarded_;
  std::shared_ptr<MvkRewardedObj> request_;
  // A service's reports may outlive the manager: they hold this weakly.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
