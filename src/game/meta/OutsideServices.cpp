/*
 * Brings up the social and analytics services found in Services, and creates the rewarded-video
 * manager. start() gives each service its own try block, so one that throws is dropped without
 * stopping the other. Remote values reach the prices in Registry through the listener that start()
 * registers.
 */
#include "game/meta/OutsideServices.h"

#include <string>

#include "game/BuildConfig.h"
#include "game/Registry.h"
#include "game/meta/VessaAds.h"
#include "platform/services/Services.h"

AnalyticsConfig OutsideServices::analyticsConfig() {
  AnalyticsConfig c;
  c.infoLog = c.verboseLog = true;
  c.resourceCurrencies = {"coins"};
  c.resourceItemTypes = {"joker_shuffle", "skin_number", "skin_color"};
  c.gameKeyAndroid = BuildConfig::ANALYTICS_GAME_KEY_ANDROID;
  c.gameSecretAndroid = BuildConfig::ANALYTICS_GAME_SECRET_ANDROID;
  c.gameKeyIos = BuildConfig::ANALYTICS_GAME_KEY_IOS;
  c.gameSecretIos = BuildConfig::ANALYTICS_GAME_SECRET_IOS;
  return c;
}

void OutsideServices::start() {
  // An outside service that throws is one the game goes on without.
  if (auto social = Services::social) {
    // One block for all three calls: a failure in any of them, even after initialize() succeeded,
    // clears the service.
    try {
      social->initialize();
      social->activateApp();
      social->logEvent(ACTIVATE_APP);
    } catch (...) {
      Services::social = nullptr;
    }
  }
  if (auto analytics = Services::analytics) {
    try {
      // A false result keeps the service but registers no listener, so no remote prices arrive
      // through it.
      if (analytics->initialize(analyticsConfig()))
        analytics->setRemoteConfigListener(
            [](const RemoteConfig& values) { applyRemoteConfig(values); });
    } catch (...) {
      Services::analytics = nullptr;
    }
  }
}

void OutsideServices::applyRemoteConfig(const RemoteConfig& values) {
  Registry::applyRemotePrices([&](const std::string& key, const std::string& byDefault) {
    return values.valueAsText(key, byDefault);
  });
}

void OutsideServices::startAds() {
  auto ads = std::make_shared<VessaAds>(std::string(BuildConfig::ADS_APP_ID_ANDROID),
                                        std::string(BuildConfig::ADS_APP_ID_IOS));
  ads->andRewardedID = BuildConfig::ADS_REWARDED_ID_ANDROID;
  ads->iosRewardedID = BuildConfig::ADS_REWARDED_ID_IOS;
  ads->cacheRewarded();
  // Published last, so that whoever reads it from Registry finds its identifiers set.
  Registry::vessaAds = ads;
}
