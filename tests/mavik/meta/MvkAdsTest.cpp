/*
 * Checks the life of a rewarded video against a fake ad service: set-up, loading, showing and the
 * reward report. The unit identifiers are set first, then cacheRewarded asks for a video, and
 * showRewarded plays it only once it has loaded. A reward produces one popup and starts loading
 * the next video. The tests play the network's part by calling finishLoad, failLoad or reward on
 * the fake videos.
 */
#include "mavik/meta/MvkAds.h"

#include <gtest/gtest.h>

#include "platform/services/Services.h"
#include "support/FakeAdService.h"

namespace {

// Counts the reward reports that reach the manager.
class CountingAds : public MvkAds {
 public:
  using MvkAds::MvkAds;
  int popups = 0;
  std::string lastType;

 protected:
  // Stands in for the popup and notes which request is current when the reward arrives. It does
  // not run the request's own callback.
  void displayRewardedPopup() override {
    ++popups;
    lastType = currentRequest() ? currentRequest()->rewardedType : "";
  }
};

struct AdsFixture {
  std::shared_ptr<FakeAdService> service = std::make_shared<FakeAdService>();
  std::unique_ptr<CountingAds> ads;
  // Kept apart from construction so that a test can change the service's flags first. The unit
  // identifiers must be in place before cacheRewarded, which creates the video with one of them.
  void start() {
    ads = std::make_unique<CountingAds>("and~app", "ios~app", service);
    ads->andRewardedID = "and/unit";
    ads->iosRewardedID = "ios/unit";
    ads->cacheRewarded();
  }
  // The callback keeps the raw pointer, so the counter must outlive the request.
  std::shared_ptr<MvkRewardedObj> request(const std::string& type, int* runs) {
    return MvkRewardedObj::create(type, 1, [runs] { ++*runs; });
  }
};

}  // namespace

TEST(MvkAds, WithoutAServiceNoVideoIsEverReady) {
  Services::reset();
  MvkAds ads("and~app");
  ads.cacheRewarded();
  int runs = 0;
  ads.showRewarded(MvkRewardedObj::create("continue", 1, [&runs] { ++runs; }));
  EXPECT_FALSE(ads.isSetUp());
  EXPECT_FALSE(ads.isRewardedReady());
  EXPECT_EQ(runs, 0);
}

TEST(MvkAds, ServicesWithoutTheNetworkOrRewardedVideosOfferNone) {
  // Each round breaks one condition and leaves the others as the fake sets them.
  for (int k = 0; k < 3; ++k) {
    AdsFixture f;
    if (k == 0) f.service->hasNetwork = false;
    if (k == 1) f.service->rewardedSupported = false;
    if (k == 2) f.service->initializes = false;
    f.start();
    EXPECT_FALSE(f.ads->isRewardedReady()) << k;
    // The manager may not have asked for a video at all, in which case last() would have nothing
    // to return. If it did, even a finished load must not make it ready.
    if (!f.service->videos.empty()) f.service->last().finishLoad();
    EXPECT_FALSE(f.ads->isRewardedReady()) << k;
  }
}

TEST(MvkAds, SetsUpThePlatformsIdentifiersAndIsReadyOnlyOnceLoaded) {
  for (bool android : {false, true}) {
    AdsFixture f;
    f.service->android = android;
    f.start();
    EXPECT_EQ(f.service->initializedNetwork, "admob");
    EXPECT_EQ(f.service->initializedAppId, android ? "and~app" : "ios~app");
    ASSERT_EQ(f.service->videos.size(), 1u);
    EXPECT_EQ(f.service->last().adUnitId, android ? "and/unit" : "ios/unit");
    EXPECT_EQ(f.service->last().loads, 1);
    EXPECT_FALSE(f.ads->isRewardedReady());
    f.service->last().finishLoad();
    EXPECT_TRUE(f.ads->isRewardedReady());
  }
}

TEST(MvkAds, ShowingWithoutALoadedVideoDoesNothing) {
  AdsFixture f;
  f.start();
  int runs = 0;
  // The video exists but its load has not finished, so the request must not reach it.
  f.ads->showRewarded(f.request("continue", &runs));
  EXPECT_EQ(f.service->last().shows, 0);
  // A failed load is not retried: no new video is asked for.
  f.service->last().failLoad();
  EXPECT_FALSE(f.ads->isRewardedReady());
  EXPECT_EQ(f.service->videos.size(), 1u);
  EXPECT_EQ(f.ads->popups, 0);
}

TEST(MvkAds, AClosedVideoWithoutRewardChangesNothing) {
  AdsFixture f;
  f.start();
  f.service->last().finishLoad();
  int runs = 0;
  f.ads->showRewarded(f.request("doubleCoins", &runs));
  EXPECT_EQ(f.service->last().shows, 1);
  // The player closes it: no report arrives.
  EXPECT_EQ(f.ads->popups, 0);
  EXPECT_EQ(f.service->videos.size(), 1u);  // no new video requested
  // A video that has been shown no longer counts as ready, and without a reward nothing takes its
  // place.
  EXPECT_FALSE(f.ads->isRewardedReady());
}

TEST(MvkAds, ARewardLoadsANewVideoAndGoesToTheLastRequest) {
  AdsFixture f;
  f.start();
  f.service->last().finishLoad();
  int first = 0, second = 0;
  f.ads->showRewarded(f.request("continue", &first));
  // This replaces the current request before the reward arrives, so the reward is credited to
  // "doubleCoins".
  f.ads->showRewarded(f.request("doubleCoins", &second));
  f.service->videos[0]->reward();
  EXPECT_EQ(f.ads->popups, 1);
  EXPECT_EQ(f.ads->lastType, "doubleCoins");
  ASSERT_EQ(f.service->videos.size(), 2u);
  EXPECT_EQ(f.service->last().loads, 1);
  // Ready again only when the new video has loaded.
  EXPECT_FALSE(f.ads->isRewardedReady());
  f.service->last().finishLoad();
  EXPECT_TRUE(f.ads->isRewardedReady());
}

TEST(MvkAds, AVideoReportingItsRewardTwicePaysOnce) {
  AdsFixture f;
  f.start();
  f.service->last().finishLoad();
  int runs = 0;
  f.ads->showRewarded(f.request("continue", &runs));
  // Held separately because last() refers to the replacement video after the first report.
  auto shown = f.service->videos[0];
  shown->reward();
  shown->reward();
  EXPECT_EQ(f.ads->popups, 1);
  // The first video and one replacement; honouring the second report would have made three.
  EXPECT_EQ(f.service->videos.size(), 2u);
}

TEST(MvkAds, ReportsAfterTheManagerIsGoneAreDropped) {
  AdsFixture f;
  f.start();
  f.service->last().finishLoad();
  // Keeps the video alive after the manager is destroyed, so it can still send its report.
  auto video = f.service->videos[0];
  f.ads.reset();
  video->reward();  // would touch a freed manager
  // Nothing is left to inspect: the test passes if the call above returns.
  SUCCEED();
}
