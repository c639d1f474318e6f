#pragma once

#include <string>

#include "platform/config/TextValues.h"

// Configuration values of the build, carried in data/config.json and read
// once at start-up: the game's store pages (shared with the picture of a
// board), the terms-of-service and privacy-policy pages, who made the
// music, the ad network's identifiers and the analytics keys. An empty
// value means the feature is absent (no link, no share address, no ads).
// Nothing secret belongs there: the file ships with the game.
class BuildConfig {
 public:
  BuildConfig() = delete;

  static inline std::string STORE_URL_ANDROID, STORE_URL_IOS;
  static inline std::string TERMS_OF_SERVICE_URL, PRIVACY_POLICY_URL;
  static inline std::string MUSIC_CREDIT;
  // In the ad network's own forms.
  static inline std::string ADS_APP_ID_ANDROID, ADS_APP_ID_IOS;
  static inline std::string ADS_REWARDED_ID_ANDROID, ADS_REWARDED_ID_IOS;
  // Each key 32 hexadecimal digits, each secret 40.
  static inline std::string ANALYTICS_GAME_KEY_ANDROID, ANALYTICS_GAME_SECRET_ANDROID;
  static inline std::string ANALYTICS_GAME_KEY_IOS, ANALYTICS_GAME_SECRET_IOS;

  static constexpr const char* FILE_NAME = "config.json";
  // The longest value: a text the help popup shows whole (the music's
  // credit), and a web address.
  static constexpr size_t MAX_TEXT_CHARS = 120;
  static constexpr size_t MAX_ADDRESS_CHARS = 2048;

  // Reads DataDir's config.json (no file: every value empty) and credits the
  // music in the help text. Throws std::runtime_error naming the file and
  // the key at fault; the values are then left as they were.
  static void load();
  // Takes the values of a file: every key must be one of the build's, each
  // address empty or a web address, each analytics value of its form.
  static void apply(const TextValues::Values& values, const std::string& source);

  // Every value empty again (tests).
  static void resetForTests();
};
