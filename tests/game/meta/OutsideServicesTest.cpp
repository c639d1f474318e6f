/*
 * Starts the outside services with fakes in their place and checks what each one receives. The
 * fakes are put into Services before start or startAds runs, because those calls take their
 * services from there. Analytics gets the build's keys and the game's item names, then a listener
 * through which remote prices reach Registry. A service that throws or refuses to start is left
 * out without stopping the rest.
 */
#include "game/meta/OutsideServices.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "game/BuildConfig.h"
#include "game/Registry.h"
#include "game/meta/VessaAds.h"
#include "platform/services/Services.h"
#include "support/FakeAdService.h"

namespace {

class FakeAnalytics : public Analytics {
 public:
  // The answer initialize gives; false plays a service that could not start.
  bool starts = true;
  AnalyticsConfig config;
  RemoteConfigListener listener;
  bool initialize(const AnalyticsConfig& c) override {
    config = c;
    return starts;
  }
  void addProgressionEvent(int, const std::string&) override {}
  void addResourceEvent(int, const std::string&, double, const std::string&,
                        const std::string&) override {}
  // Kept so that a test can call it and play the arrival of remote values.
  void setRemoteConfigListener(RemoteConfigListener l) override { listener = std::move(l); }
};

class FakeSocial : public SocialEvents {
 public:
  std::vector<std::string> calls;
  bool throws = false;
  void initialize() override { calls.push_back("initialize"); }
  void activateApp() override {
    // Throws before recording, and just here, so initialize has already succeeded when the failure
    // comes.
    if (throws) throw std::runtime_error("no network");
    calls.push_back("activate");
  }
  void logEvent(const std::string& name, const Parameters&) override { calls.push_back(name); }
};

// Clears the global services and prices on every way out of a test. Declared first, it is
// destroyed after the test's own pointers.
struct Reset {
  ~Reset() {
    Services::reset();
    Registry::resetForTests();
  }
};

}  // namespace

TEST(OutsideServices, StartsSocialEventsAndAnalyticsWithTheGamesVocabulary) {
  Reset reset;
  auto social = std::make_shared<FakeSocial>();
  auto analytics = std::make_shared<FakeAnalytics>();
  Services::social = social;
  Services::analytics = analytics;
  OutsideServices::start();
  // The order counts: set-up, then activation, then the logged event.
  EXPECT_EQ(social->calls,
            (std::vector<std::string>{"initialize", "activate", "fb_mobile_activate_app"}));
  EXPECT_EQ(analytics->config.resourceCurrencies, std::vector<std::string>{"coins"});
  EXPECT_EQ(analytics->config.resourceItemTypes,
            (std::vector<std::string>{"joker_shuffle", "skin_number", "skin_color"}));
  ASSERT_TRUE(analytics->listener);
  // A single value arrives. The shuffle price changes, while the missing COST_SKIN leaves its
  // price untouched.
  analytics->listener(RemoteConfig(std::map<std::string, std::string>{{"COST_SHUFFLE", "150"}}));
  EXPECT_EQ(Registry::PRICE_JOKER_SHUFFLE, 150);
  EXPECT_EQ(Registry::PRICE_SKIN_ITEM, 1000);  // no value: the price stays
}

TEST(OutsideServices, TheAnalyticsReceiveTheBuildsKeys) {
  Reset reset;
  // Each key has its own letter, so two swapped fields would show. The keys must be applied before
  // start copies them into the configuration.
  BuildConfig::apply({{"analyticsGameKeyAndroid", std::string(32, 'a')},
                      {"analyticsGameSecretAndroid", std::string(40, 'b')},
                      {"analyticsGameKeyIos", std::string(32, 'c')},
                      {"analyticsGameSecretIos", std::string(40, 'd')}},
                     "test");
  auto analytics = std::make_shared<FakeAnalytics>();
  Services::analytics = analytics;
  OutsideServices::start();
  EXPECT_EQ(analytics->config.gameKeyAndroid, std::string(32, 'a'));
  EXPECT_EQ(analytics->config.gameSecretAndroid, std::string(40, 'b'));
  EXPECT_EQ(analytics->config.gameKeyIos, std::string(32, 'c'));
  EXPECT_EQ(analytics->config.gameSecretIos, std::string(40, 'd'));
  // Reset does not cover the build's keys, so they are cleared here.
  BuildConfig::resetForTests();
}

TEST(OutsideServices, FailingServicesAreLeftOut) {
  Reset reset;
  auto social = std::make_shared<FakeSocial>();
  social->throws = true;
  auto analytics = std::make_shared<FakeAnalytics>();
  analytics->starts = false;
  Services::social = social;
  Services::analytics = analytics;
  // The exception from activateApp must stay inside start, which then drops the social service and
  // goes on to analytics.
  OutsideServices::start();
  EXPECT_FALSE(Services::hasSocialEvents());
  EXPECT_FALSE(analytics->listener);  // no remote prices without a started service
}

TEST(OutsideServices, RemotePricesReadAsWholeNumbers) {
  Reset reset;
  struct Case {
    std::string shuffle, skin;
    int shufflePrice, skinPrice;
  };
  // Decimals are cut, so 12.9 gives 12, and spaces round a number are ignored. A value that is
  // present but unreadable sets the price to 0, unlike a missing one, which keeps the old price.
  for (const Case& c :
       {Case{"150", "2000", 150, 2000}, Case{"abc", "12.9", 0, 12}, Case{"", " 300 ", 0, 300}}) {
    // Puts the default prices back, so that one case cannot pass on the values of the one before.
    Registry::resetForTests();
    OutsideServices::applyRemoteConfig(RemoteConfig(
        std::map<std::string, std::string>{{"COST_SHUFFLE", c.shuffle}, {"COST_SKIN", c.skin}}));
    EXPECT_EQ(Registry::PRICE_JOKER_SHUFFLE, c.shufflePrice) << c.shuffle;
    EXPECT_EQ(Registry::PRICE_SKIN_ITEM, c.skinPrice) << c.skin;
  }
}

TEST(OutsideServices, TheRewardedVideosStartLoadingAtOnce) {
  Reset reset;
  auto service = std::make_shared<FakeAdService>();
  Services::ads = service;
  OutsideServices::startAds();
  ASSERT_TRUE(Registry::vessaAds);
  // One video is requested and loading before any player asks for it; it is ready once that load
  // finishes.
  ASSERT_EQ(service->videos.size(), 1u);
  EXPECT_EQ(service->last().loads, 1);
  service->last().finishLoad();
  EXPECT_TRUE(Registry::vessaAds->isRewardedReady());
}
