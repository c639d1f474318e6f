#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/meta/Player.h"
#include "mavik/utils/MvkCSV.h"
#include "platform/display/Node.h"

class VessaAds;

// Game-wide constants and the shared state every screen reaches directly.
// (The shared background joins it with the issue that builds it.)
class Registry {
 public:
  static constexpr int GAINED_END_GAME = 10;
  // The two prices may be replaced by remote configuration values.
  static inline int PRICE_SKIN_ITEM = 1000;
  static inline int PRICE_JOKER_SHUFFLE = 100;
  static constexpr int DAILY_REWARDS_TIME = 1440;  // minutes
  static constexpr std::array<int, 8> DAILY_COINS_QTIES{10, 10, 10, 10, 10, 15, 15, 20};
  static inline const std::string NOTIFICATION_48 = "NOTIFICATION_48";
  static inline const std::string NOTIFICATION_GIFT = "NOTIFICATION_GIFT";

  static inline std::shared_ptr<Player> player;
  static inline std::shared_ptr<MvkCSV> csvLevels;
  static inline std::shared_ptr<VessaAds> vessaAds;  // the rewarded videos, built at start-up
  static inline int nbBGFrames = 0;
  static inline std::shared_ptr<BitmapNode> globalBG;  // the shared background, under every screen
  static inline int cumulatedGames = 0;                // games started in this run

  // Loads every field of player from MvkCore::localSave (bound, profile
  // registered), reads and checks the level table, and fixes playerID on the
  // first run. Throws std::runtime_error naming the fault when the level
  // table can not be read or played.
  static void loadLocalSave();

  // Reads the level table text into csvLevels, checked; source names it in errors.
  static void loadLevels(const std::string& text, const std::string& source = "levels.tsv");
  // The carried table's text (DataDir's levels.tsv); throws when unreadable.
  static std::string readLevelTable();

  // A moment as UTC year_month_day_hours_minutes_seconds_milliseconds,
  // decimal without leading zeros: 2024_3_7_9_5_2_45.
  static std::string momentText(int64_t msSinceEpoch);

  // A remote configuration update: PRICE_JOKER_SHUFFLE takes "COST_SHUFFLE"
  // and PRICE_SKIN_ITEM "COST_SKIN", each asked for as text with the current
  // price as the default and read as a whole number (a text that does not
  // read as a number gives 0; a fraction is cut off).
  using RemoteText =
      std::function<std::string(const std::string& key, const std::string& byDefault)>;
  static void applyRemotePrices(const RemoteText& valueAsText);

  // Back to the values of a fresh start (tests).
  static void resetForTests();
};
