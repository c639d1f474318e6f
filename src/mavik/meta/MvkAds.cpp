#include "mavik/meta/MvkAds.h"

#include "platform/services/AdService.h"
#include "platform/services/Services.h"

MvkAds::MvkAds(std::string andAppKey, std::string iosAppKey, std::shared_ptr<AdService> service)
    : service_(service ? std::move(service) : Services::ads) {
  if (!service_ || !service_->supportsNetwork(NETWORK)) {
    service_ = nullptr;
    return;
  }
  setUp_ = service_->initialize(NETWORK, service_->runsOnAndroid() ? andAppKey : iosAppKey);
  if (!setUp_) service_ = nullptr;
}

MvkAds::~MvkAds() = default;

void MvkAds::cacheRewarded() {
  if (!service_ || !service_->supportsRewarded()) return;
  auto video = service_->createRewarded(service_->runsOnAndroid() ? andRewardedID : iosRewardedID);
  rewarded_ = video;
  if (!video) return;
  // Loaded and failed change nothing: readiness is asked of the video.
  video->onLoaded = [] {};
  video->onLoadError = [] {};
  std::weak_ptr<int> alive = alive_;
  // Only the current video's report counts: a replaced one that reports
  // again (a second reward for one showing) must not pay twice.
  RewardedVideo* v = video.get();
  video->onRewardEarned = [this, alive, v](const std::string&, int) {
    if (alive.lock() && rewarded_.get() == v) onRewardEarned();
  };
  video->load();
}

void MvkAds::showRewarded(std::shared_ptr<MvkRewardedObj> rewardedObj) {
  request_ = std::move(rewardedObj);
  if (rewarded_ && rewarded_->isLoaded()) rewarded_->show();
}

bool MvkAds::isRewardedReady() const { return rewarded_ && rewarded_->isLoaded(); }

void MvkAds::onRewardEarned() {
  // The reporting video runs this from its own report: it lives to the end.
  auto reporting = rewarded_;
  cacheRewarded();
  displayRewardedPopup();
}
