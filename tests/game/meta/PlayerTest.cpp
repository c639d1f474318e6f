/*
 * Checks the player profile from its defaults to its limits. One group of tests pins the default
 * values, the field table and the JSON entry built from a profile; another writes a profile
 * through one MvkSave and reads it back through a second one over the same folder. The last two
 * cover arithmetic that stops at fixed bounds and the repair of out-of-range values by
 * clampLoaded. The disk tests share the static KeyValueStore folder, so they set it before binding
 * a save and set it again when done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "game/meta/Player.h"
#include "mavik/save/MvkSave.h"
#include "platform/random/Random.h"
#include "platform/store/KeyValueStore.h"
#include "support/SaveTestDir.h"

using json = nlohmann::json;

TEST(Player, DefaultsAreThoseOfTheProfileTable) {
  Player p;
  EXPECT_EQ(p.name, "player0");
  EXPECT_FALSE(p.playerID);
  EXPECT_FALSE(p.playerName);
  EXPECT_EQ(p.locale, -1);
  EXPECT_EQ(p.highestScore, 0);
  EXPECT_EQ(p.latestScore, 0);
  EXPECT_EQ(p.totalCoins, 0);
  EXPECT_FALSE(p.currentGrid);
  EXPECT_EQ(p.currentLevel, -1);
  EXPECT_EQ(p.currentScore, 0);
  EXPECT_EQ(p.currentMoves, 0);
  EXPECT_FALSE(p.currentRewarded);
  EXPECT_FALSE(p.currentRandom);
  EXPECT_FALSE(p.setAsideGame);
  EXPECT_EQ(p.lastUnlockedLevel, 0);
  EXPECT_TRUE(p.firstPlay);
  EXPECT_FALSE(p.hasValidatedConsent);
  // Flag 0 of each kind starts true, which agrees with the three skin indexes below starting at 0.
  EXPECT_TRUE(p.hasNumber0);
  EXPECT_TRUE(p.hasColor0);
  EXPECT_TRUE(p.hasTile0);
  EXPECT_FALSE(p.hasNumber1 || p.hasNumber8 || p.hasNumber12 || p.hasColor5 || p.hasTile3);
  EXPECT_FALSE(p.hasSeenTuto);
  EXPECT_EQ(p.skinNumber, 0);
  EXPECT_EQ(p.skinColor, 0);
  EXPECT_EQ(p.skinTile, 0);
  EXPECT_EQ(p.iBGLandscape, 1);
  EXPECT_EQ(p.nbTotalGames, 0);
  EXPECT_EQ(p.nbTotalGamesForRating, 0);
  EXPECT_FALSE(p.hasRatedGame);
  EXPECT_FALSE(p.hasRetrievedDailyReward);
  EXPECT_EQ(p.latestUpdateOnDailyReward, 0);
  EXPECT_FALSE(p.isSoundOff);
  EXPECT_EQ(p.latestProfile, 0);
  EXPECT_EQ(Player("other").name, "other");
}

// The table is compared as a whole map, so a field added, dropped, renamed or given another type
// fails here until the expected list is updated too.
TEST(Player, TheFieldTableHoldsEveryFieldWithItsType) {
  std::map<std::string, MvkFieldType> expected{
      {"name", MvkFieldType::Text},
      {"playerID", MvkFieldType::Text},
      {"playerName", MvkFieldType::Text},
      {"locale", MvkFieldType::Int},
      {"highestScore", MvkFieldType::Int},
      {"latestScore", MvkFieldType::Int},
      {"totalCoins", MvkFieldType::Int},
      {"currentGrid", MvkFieldType::List},
      {"currentLevel", MvkFieldType::Int},
      {"currentScore", MvkFieldType::Int},
      {"currentMoves", MvkFieldType::Int},
      {"currentRewarded", MvkFieldType::Bool},
      {"currentRandom", MvkFieldType::Text},
      {"setAsideGame", MvkFieldType::List},
      {"lastUnlockedLevel", MvkFieldType::Int},
      {"firstPlay", MvkFieldType::Bool},
      {"hasValidatedConsent", MvkFieldType::Bool},
      {"hasSeenTuto", MvkFieldType::Bool},
      {"skinNumber", MvkFieldType::Int},
      {"skinColor", MvkFieldType::Int},
      {"skinTile", MvkFieldType::Int},
      {"iBGLandscape", MvkFieldType::Int},
      {"nbTotalGames", MvkFieldType::Int},
      {"nbTotalGamesForRating", MvkFieldType::Int},
      {"hasRatedGame", MvkFieldType::Bool},
      {"hasRetrievedDailyReward", MvkFieldType::Bool},
      {"latestUpdateOnDailyReward", MvkFieldType::Number},
      {"isSoundOff", MvkFieldType::Bool},
      {"latestProfile", MvkFieldType::Int},
  };
  // Both ends are included: 13 number flags, 6 colour flags and 4 tile flags make 23, which with
  // the 29 entries above gives the 52 checked below.
  for (int k = 0; k <= 12; ++k) expected["hasNumber" + std::to_string(k)] = MvkFieldType::Bool;
  for (int k = 0; k <= 5; ++k) expected["hasColor" + std::to_string(k)] = MvkFieldType::Bool;
  for (int k = 0; k <= 3; ++k) expected["hasTile" + std::to_string(k)] = MvkFieldType::Bool;

  Player p;
  std::map<std::string, MvkFieldType> actual;
  for (const MvkField& f : p.fields()) {
    // emplace keeps the first entry and returns false for a name already present; without this
    // check a repeated field would disappear into the map unnoticed.
    EXPECT_TRUE(actual.emplace(f.name, f.type).second) << "twice: " << f.name;
  }
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(p.fields().size(), 52u);
  // The map sorts by name and loses the table's order, so the first position is checked on the
  // table itself.
  EXPECT_EQ(p.fields().front().name, "name");
}

TEST(Player, TheEntryHoldsEveryFieldWithTheRightJsonType) {
  Player p;
  json e = p.toEntry();
  EXPECT_EQ(e.size(), 52u);
  // An unset optional is written as null rather than left out, which keeps the entry at 52 keys
  // whatever is set.
  EXPECT_TRUE(e["playerID"].is_null());
  EXPECT_TRUE(e["currentGrid"].is_null());
  EXPECT_TRUE(e["locale"].is_number_integer());
  EXPECT_EQ(e["locale"], -1);
  // Even the default 0 must be stored as a floating-point number, in line with the Number type in
  // the field table.
  EXPECT_TRUE(e["latestUpdateOnDailyReward"].is_number_float());
  EXPECT_TRUE(e["hasNumber0"].is_boolean());
}

// Every field changed, saved to disk and loaded into a fresh profile.
TEST(Player, EveryFieldSurvivesASaveAndALoad) {
  SaveTestDir dir;
  KeyValueStore::setFolder(dir.path);
  auto changed = std::make_shared<Player>();
  changed->playerID = "2024_3_7_9_5_2_45";
  changed->playerName = "Zoé";
  changed->locale = 1;
  changed->highestScore = 137;
  changed->latestScore = 12;
  // This is above Player::MAX_COINS, so the round trip also shows that saving and registering
  // items leave values as they are; bringing them into range is the work of clampLoaded.
  changed->totalCoins = 2147483647;
  changed->currentGrid = MvkList{json::array({1, 2}), json::array({0, 10})};
  changed->currentLevel = 7;
  changed->currentScore = 41;
  changed->currentMoves = 23;
  changed->currentRewarded = true;
  changed->currentRandom = Random(5).state();
  changed->setAsideGame = MvkList{json::array({json::array({3})}), 2};
  changed->lastUnlockedLevel = 61;
  changed->firstPlay = false;
  changed->hasValidatedConsent = true;
  changed->hasNumber0 = false;
  changed->hasNumber12 = true;
  changed->hasColor3 = true;
  changed->hasTile2 = true;
  changed->hasSeenTuto = true;
  changed->skinNumber = 8;
  changed->skinColor = 5;
  changed->skinTile = 3;
  changed->iBGLandscape = 4;
  changed->nbTotalGames = 99;
  changed->nbTotalGamesForRating = 3;
  changed->hasRatedGame = true;
  changed->hasRetrievedDailyReward = true;
  changed->latestUpdateOnDailyReward = 1709802302045.0;
  changed->isSoundOff = true;
  changed->latestProfile = -5;
  {
    // The inner scope destroys the first save object before the second binds the same name, so the
    // loaded values can't come from the first one's memory.
    MvkSave save;
    ASSERT_TRUE(save.bind("Vessa"));
    save.registerProfile(changed);
    ASSERT_TRUE(save.saveAll());
  }
  MvkSave save;
  ASSERT_TRUE(save.bind("Vessa"));
  auto loaded = std::make_shared<Player>();
  save.registerProfile(loaded);
  // Walking the field table registers each field by name, so a new field joins the round trip
  // without a change here.
  for (const MvkField& f : loaded->fields()) save.registerItem(f.name, "", f.get(*loaded));
  EXPECT_EQ(loaded->toEntry(), changed->toEntry());
  double ms = loaded->latestUpdateOnDailyReward, want = 1709802302045.0;
  // Comparing bytes is stricter than ==, which for instance treats 0.0 and -0.0 as equal.
  EXPECT_EQ(std::memcmp(&ms, &want, sizeof ms), 0);  // every bit
  KeyValueStore::setFolder("");
}

TEST(Player, AFractionalTimestampKeepsFullPrecision) {
  SaveTestDir dir;
  KeyValueStore::setFolder(dir.path);
  // Doubles of this size are 1/4096 apart, so the fraction is held as 506/4096, about 0.123535.
  // The exact comparison below fails if the stored text drops digits that tell it from its
  // neighbours.
  const double when = 1709802302045.0 + 0.123456789;
  {
    MvkSave save;
    save.bind("Vessa");
    auto p = std::make_shared<Player>();
    p->latestUpdateOnDailyReward = when;
    save.registerProfile(p);
    ASSERT_TRUE(save.saveAll());
  }
  MvkSave save;
  save.bind("Vessa");
  auto p = std::make_shared<Player>();
  save.registerProfile(p);
  save.registerItem("latestUpdateOnDailyReward", "", 0.0);
  EXPECT_EQ(p->latestUpdateOnDailyReward, when);
  KeyValueStore::setFolder("");
}

// Sums of coins, levels, games and scores stop at the game's bounds:
// nothing wraps to a negative total or a "Level -2147483648".
TEST(Player, SumsSaturateAtTheGamesBounds) {
  Player p;
  p.totalCoins = Player::MAX_COINS - 5;
  // Five below the bound plus ten would pass it by five; the total stops at the bound instead.
  p.addCoins(10);
  EXPECT_EQ(p.totalCoins, Player::MAX_COINS);
  p.addCoins(-1000);  // no amount takes coins away
  EXPECT_EQ(p.totalCoins, Player::MAX_COINS);
  EXPECT_FALSE(p.spendCoins(2147483647));
  EXPECT_TRUE(p.spendCoins(-1000));  // a price below 0 costs nothing and pays nothing
  EXPECT_EQ(p.totalCoins, Player::MAX_COINS);
  // A price equal to the whole balance is accepted and leaves 0, after which even a price of 1 is
  // refused and the balance stays put.
  EXPECT_TRUE(p.spendCoins(Player::MAX_COINS));
  EXPECT_EQ(p.totalCoins, 0);
  EXPECT_FALSE(p.spendCoins(1));
  EXPECT_EQ(p.totalCoins, 0);

  p.nbTotalGames = Player::MAX_GAMES;
  p.countGame();
  EXPECT_EQ(p.nbTotalGames, Player::MAX_GAMES);
  p.unlockLevel(2147483647);
  EXPECT_EQ(p.lastUnlockedLevel, Player::MAX_LEVEL);
  p.unlockLevel(3);  // never goes back
  EXPECT_EQ(p.lastUnlockedLevel, Player::MAX_LEVEL);
  p.keepScore(2147483647);
  EXPECT_EQ(p.highestScore, Player::MAX_SCORE);
}

// A damaged or edited save: every value is brought within what the game
// makes, each change noted.
TEST(Player, LoadedValuesAreClampedToWhatTheGameMakes) {
  Player p;
  p.totalCoins = -99999;
  p.lastUnlockedLevel = 2147483647;
  p.nbTotalGames = -1;
  p.nbTotalGamesForRating = 2147483647;
  p.highestScore = -5;
  p.latestScore = 2147483647;
  p.locale = -7;
  p.skinNumber = 2147483647;
  p.skinColor = -3;
  p.skinTile = 2147483647;
  p.iBGLandscape = 2147483647;
  // Finite, but far beyond any 64-bit integer, so it has to be limited while still a double.
  p.latestUpdateOnDailyReward = 1e300;
  std::vector<std::string> notes = p.clampLoaded();
  EXPECT_EQ(p.totalCoins, 0);
  EXPECT_EQ(p.lastUnlockedLevel, Player::MAX_LEVEL);
  EXPECT_EQ(p.nbTotalGames, 0);
  EXPECT_EQ(p.nbTotalGamesForRating, Player::MAX_GAMES);
  EXPECT_EQ(p.highestScore, 0);
  EXPECT_EQ(p.latestScore, Player::MAX_SCORE);
  // The lower limit is -1, the default, and not 0.
  EXPECT_EQ(p.locale, -1);
  // The skin limits differ by kind: 8 for numbers, 3 for tiles, and 0 at the low end as the colour
  // shows.
  EXPECT_EQ(p.skinNumber, 8);
  EXPECT_EQ(p.skinColor, 0);
  EXPECT_EQ(p.skinTile, 3);
  EXPECT_EQ(p.iBGLandscape, 1000);
  EXPECT_EQ(p.latestUpdateOnDailyReward, Player::MAX_MOMENT_MS);
  // Twelve values were set out of range above, and each gives one note. Their order isn't that of
  // the assignments: locale comes first.
  EXPECT_EQ(notes.size(), 12u);
  EXPECT_EQ(notes.front(), "locale -7 -> -1");
  EXPECT_NE(std::find(notes.begin(), notes.end(), "totalCoins -99999 -> 0"), notes.end());

  Player fine;  // what the game makes is left alone
  fine.totalCoins = 1234;
  fine.lastUnlockedLevel = 30;
  // The half millisecond is exact in a double, so a clamp that rounded to whole milliseconds would
  // show up below.
  fine.latestUpdateOnDailyReward = 1772877600000.5;
  fine.locale = 99;  // a later version's language: kept, read as English
  EXPECT_TRUE(fine.clampLoaded().empty());
  EXPECT_EQ(fine.totalCoins, 1234);
  EXPECT_EQ(fine.latestUpdateOnDailyReward, 1772877600000.5);
}
