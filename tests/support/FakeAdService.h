#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/services/AdService.h"

// A scriptable ad service: the test says whether the network is there,
// finishes loads (or fails them), and sends reward reports itself.
class FakeAdService : public AdService {
 public:
  class Video : public RewardedVideo {
   public:
    std::string adUnitId;
    int loads = 0, shows = 0;
    bool loaded = false;

    void load() override { ++loads; }
    bool isLoaded() const override { return loaded; }
    void show() override {
      if (loaded) ++shows, loaded = false;
    }
    // The service's reports, as the test sends them.
    void finishLoad() {
      loaded = true;
      if (onLoaded) onLoaded();
    }
    void failLoad() {
      if (onLoadError) onLoadError();
    }
    void reward() {
      if (auto cb = onRewardEarned) cb("reward", 1);
    }
  };

  bool hasNetwork = true, android = false, rewardedSupported = true, initializes = true;
  std::string initializedNetwork, initializedAppId;
  std::vector<std::shared_ptr<Video>> videos;

  bool supportsNetwork(const std::string& n) const override { return hasNetwork && n == "admob"; }
  bool runsOnAndroid() const override { return android; }
  bool initialize(const std::string& n, const std::string& appId) override {
    initializedNetwork = n, initializedAppId = appId;
    return initializes;
  }
  bool supportsRewarded() const override { return rewardedSupported; }
  std::shared_ptr<RewardedVideo> createRewarded(const std::string& adUnitId) override {
    auto v = std::make_shared<Video>();
    v->adUnitId = adUnitId;
    videos.push_back(v);
    return v;
  }
  Video& last() { return *videos.back(); }
};
