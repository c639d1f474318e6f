#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mavik/save/MvkSaveProfile.h"

// The player's saved fields: type, name, default. This list is the one
// place a field is declared: it makes the member and its entry in the field
// table, so a field added here is saved and loaded with no other code.
#define ONDRIX_PLAYER_FIELDS(X)                                   \
  X(std::optional<std::string>, playerID, std::nullopt)           \
  X(std::optional<std::string>, playerName, std::nullopt)         \
  X(int32_t, locale, -1)                                          \
  X(int32_t, highestScore, 0)                                     \
  X(int32_t, latestScore, 0)                                      \
  X(int32_t, totalCoins, 0)                                       \
  X(std::optional<MvkList>, currentGrid, std::nullopt)            \
  X(int32_t, currentLevel, -1)                                    \
  X(int32_t, currentScore, 0)                                     \
  X(int32_t, currentMoves, 0)                                     \
  X(bool, currentRewarded, false)                                 \
  X(std::optional<std::string>, currentRandom, std::nullopt)      \
  X(std::optional<MvkList>, setAsideGame, std::nullopt)           \
  X(int32_t, lastUnlockedLevel, 0)                                \
  X(bool, firstPlay, true)                                        \
  X(bool, hasValidatedConsent, false)                             \
  X(bool, hasNumber0, true)                                       \
  X(bool, hasNumber1, false)                                      \
  X(bool, hasNumber2, false)                                      \
  X(bool, hasNumber3, false)                                      \
  X(bool, hasNumber4, false)                                      \
  X(bool, hasNumber5, false)                                      \
  X(bool, hasNumber6, false)                                      \
  X(bool, hasNumber7, false)                                      \
  X(bool, hasNumber8, false)                                      \
  X(bool, hasNumber9, false)                                      \
  X(bool, hasNumber10, false)                                     \
  X(bool, hasNumber11, false)                                     \
  X(bool, hasNumber12, false)                                     \
  X(bool, hasColor0, true)                                        \
  X(bool, hasColor1, false)                                       \
  X(bool, hasColor2, false)                                       \
  X(bool, hasColor3, false)                                       \
  X(bool, hasColor4, false)                                       \
  X(bool, hasColor5, false)                                       \
  X(bool, hasTile0, true)                                         \
  X(bool, hasTile1, false)                                        \
  X(bool, hasTile2, false)                                        \
  X(bool, hasTile3, false)                                        \
  X(bool, hasSeenTuto, false)                                     \
  X(int32_t, skinNumber, 0)                                       \
  X(int32_t, skinColor, 0)                                        \
  X(int32_t, skinTile, 0)                                         \
  X(int32_t, iBGLandscape, 1)                                     \
  X(int32_t, nbTotalGames, 0)                                     \
  X(int32_t, nbTotalGamesForRating, 0)                            \
  X(bool, hasRatedGame, false)                                    \
  X(bool, hasRetrievedDailyReward, false)                         \
  X(double, latestUpdateOnDailyReward, 0) /* ms since 1970 UTC */ \
  X(bool, isSoundOff, false)                                      \
  X(int32_t, latestProfile, 0)

// The player's saved profile: progress, coins, skins, options and the daily
// gift's clock. Every field is a plain public member; name comes from the base.
class Player : public MvkSaveProfile {
 public:
  explicit Player(std::string name = "player0") : MvkSaveProfile(std::move(name)) {}

#define ONDRIX_PLAYER_MEMBER(type, field, byDefault) type field = byDefault;
  ONDRIX_PLAYER_FIELDS(ONDRIX_PLAYER_MEMBER)
#undef ONDRIX_PLAYER_MEMBER

  const std::vector<MvkField>& fields() const override;

  // The most the game counts. Every sum stops there instead of wrapping, so
  // a label built from one ("Level " and the level + 1) can not overflow.
  static constexpr int MAX_COINS = 999'999'999;
  static constexpr int MAX_LEVEL = 999'999;
  static constexpr int MAX_GAMES = 999'999'999;
  static constexpr int MAX_SCORE = 999'999'999;
  static constexpr int MAX_MOVES = 999'999'999;
  // The last moment of the year 9999, in ms since 1970: the latest gift time kept.
  static constexpr double MAX_MOMENT_MS = 253402300799999.0;

  void addCoins(int amount);    // amount >= 0; the total stops at MAX_COINS
  bool spendCoins(int price);   // false, and nothing spent, when the coins fall short
  void countGame();             // nbTotalGames + 1, up to MAX_GAMES
  void unlockLevel(int level);  // lastUnlockedLevel rises to level (at most MAX_LEVEL)
  void keepScore(int score);    // highestScore rises to score

  // Brings every value loaded from a save within what the game itself
  // makes (a damaged or edited save: negative coins, a level at the integer
  // maximum); one note per value changed, "totalCoins -5 -> 0".
  std::vector<std::string> clampLoaded();
};
