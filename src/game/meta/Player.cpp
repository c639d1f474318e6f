/*
 * Holds the limits on the profile's numbers at two moments: the small methods apply them as the
 * game changes a value, and clampLoaded() applies them to the values as they stand, returning a
 * note for each one it had to alter. fields() supplies the table that ties names to members.
 */
#include "game/meta/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "game/Skin.h"
#include "mavik/utils/MvkU.h"
#include "platform/art/SvgSymbol.h"

const std::vector<MvkField>& Player::fields() const {
  // Built once, on the first call, then shared by all players. The macro adds one entry per listed
  // field, named after the member itself, so renaming a member also renames its entry.
  static const std::vector<MvkField> table = [] {
    std::vector<MvkField> t = MvkSaveProfile::baseFields();  // name
#define ONDRIX_PLAYER_ENTRY(type, field, byDefault) t.push_back(mvkField(#field, &Player::field));
    ONDRIX_PLAYER_FIELDS(ONDRIX_PLAYER_ENTRY)
#undef ONDRIX_PLAYER_ENTRY
    return t;
  }();
  return table;
}

void Player::addCoins(int amount) {
  // A negative amount counts as 0, so adding can not take coins away.
  totalCoins = MvkU::addClamped(totalCoins, std::max(0, amount), 0, MAX_COINS);
}

bool Player::spendCoins(int price) {
  price = std::max(0, price);
  // Tested before subtracting, so the total can not go below 0: with 30 coins a price of 50
  // returns false and leaves 30.
  if (totalCoins < price) return false;
  totalCoins -= price;
  return true;
}

void Player::countGame() { nbTotalGames = MvkU::addClamped(nbTotalGames, 1, 0, MAX_GAMES); }

void Player::unlockLevel(int level) {
  // Only rises within the limits: at level 12, unlocking 5 leaves 12.
  lastUnlockedLevel = std::clamp(std::max(lastUnlockedLevel, level), 0, MAX_LEVEL);
}

void Player::keepScore(int score) {
  highestScore = std::clamp(std::max(highestScore, score), 0, MAX_SCORE);
}

std::vector<std::string> Player::clampLoaded() {
  std::vector<std::string> notes;
  auto keep = [&](const char* name, int32_t& v, int lo, int hi) {
    int kept = std::clamp(v, lo, hi);
    // Only a changed value leaves a note, such as "totalCoins -5 -> 0".
    if (kept != v)
      notes.push_back(std::string(name) + " " + std::to_string(v) + " -> " + std::to_string(kept));
    v = kept;
  };
  // A number above the languages this version knows may be a later
  // version's language: it stays, and reads as English (Locale).
  keep("locale", locale, -1, std::numeric_limits<int32_t>::max());
  keep("highestScore", highestScore, 0, MAX_SCORE);
  keep("latestScore", latestScore, 0, MAX_SCORE);
  keep("totalCoins", totalCoins, 0, MAX_COINS);
  keep("lastUnlockedLevel", lastUnlockedLevel, 0, MAX_LEVEL);
  keep("skinNumber", skinNumber, 0, static_cast<int>(Skin::skinOrder.size()) - 1);
  keep("skinColor", skinColor, 0, 5);  // the palettes a profile can own, hasColor0 to hasColor5
  keep("skinTile", skinTile, 0, static_cast<int>(Skin::tiles.size()) - 1);
  keep("iBGLandscape", iBGLandscape, 1, SvgSymbol::MAX_FRAMES);
  keep("nbTotalGames", nbTotalGames, 0, MAX_GAMES);
  keep("nbTotalGamesForRating", nbTotalGamesForRating, 0, MAX_GAMES);
  double moment = latestUpdateOnDailyReward;
  // NaN is caught first because clamp's comparisons would let it through.
  double keptMoment = std::isnan(moment) ? 0 : std::clamp(moment, 0.0, MAX_MOMENT_MS);
  // NaN differs from every number, so it too is noted and replaced by 0.
  if (keptMoment != moment) {
    char line[96];
    std::snprintf(line, sizeof line, "latestUpdateOnDailyReward %.17g -> %.17g", moment,
                  keptMoment);
    notes.push_back(line);
    latestUpdateOnDailyReward = keptMoment;
  }
  return notes;
}
