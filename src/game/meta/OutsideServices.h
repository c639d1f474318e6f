#pragma once

#include <memory>

#include "platform/services/Analytics.h"

class VessaAds;

// The start-up of the outside services the program set up in Services:
// the social app events, the analytics with the game's resource
// vocabulary, the remote prices, and the rewarded-video manager.
class OutsideServices {
 public:
  static constexpr const char* ACTIVATE_APP = "fb_mobile_activate_app";
  static constexpr const char* LEVEL_ACHIEVED = "fb_mobile_level_achieved";

  static AnalyticsConfig analyticsConfig();

  // The social app events (told the application is active) and the
  // analytics (configured; the remote prices listened to only when it
  // started). Any failure leaves that service out.
  static void start();
  // "COST_SHUFFLE" and "COST_SKIN", read as whole numbers into the prices.
  static void applyRemoteConfig(const RemoteConfig& values);
  // Registry::vessaAds, set up with the build's identifiers and loading a first video.
  static void startAds();
};
