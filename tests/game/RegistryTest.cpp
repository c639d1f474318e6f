/*
 * Checks how the game starts from a save folder, how the level table is read and refused, and how
 * remote prices are applied. A test that needs a save builds a TempSaveFolder and then a Start,
 * whose constructor performs one complete load; a second Start on the same folder plays the next
 * run. The Registry, MvkCore::localSave, the store's folder and the clock are shared static state,
 * so the helpers put them back when they leave scope. The level tests work largely on altered
 * copies of the carried levels.tsv and compare the error texts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "game/Registry.h"
#include "game/meta/MissionVO.h"
#include "mavik/core/MvkCore.h"
#include "mavik/save/MvkSave.h"
#include "platform/DataDir.h"
#include "platform/store/FileKeyValueStore.h"
#include "platform/time/WallClock.h"
#include "support/SaveTestDir.h"

using json = nlohmann::json;

namespace {

const int64_t MARCH_7_2024 = 1709802302045;  // 2024-03-07 09:05:02.045 UTC

// One start of the game: the profile, the store bound under "Vessa", the load.
struct Start {
  // The order matters: a first run makes playerID from the clock, so the time is set before the
  // load, and loadLocalSave throws std::logic_error unless a store with a registered profile is in
  // place.
  explicit Start(int64_t now = MARCH_7_2024) {
    WallClock::set(now);
    Registry::player = std::make_shared<Player>("player0");
    MvkCore::localSave = std::make_shared<MvkSave>();
    MvkCore::localSave->bind("Vessa");
    MvkCore::localSave->registerProfile(Registry::player);
    Registry::loadLocalSave();
  }
  // Dropping the store and resetting the Registry leaves the next Start only the files to take its
  // values from. No saveAll is called here, so a test must save for itself what the next run
  // should find.
  ~Start() {
    MvkCore::localSave.reset();
    Registry::resetForTests();
    WallClock::set(std::nullopt);
  }
  Player& p() { return *Registry::player; }
};

// Declare it before any Start in the same test: locals are destroyed in reverse order, so the
// Start then ends while the store still points at this folder.
struct TempSaveFolder {
  SaveTestDir dir;
  TempSaveFolder() { KeyValueStore::setFolder(dir.path); }
  ~TempSaveFolder() { KeyValueStore::setFolder(""); }
  // Parses the file directly instead of asking the store, so a check sees what was really written.
  // Text that is not JSON makes json::parse throw, which fails the test.
  json onDisk() { return json::parse(SaveTestDir::read(dir.file("Vessa.json"))); }
};

// Binary mode keeps the line ends as they are in the file, since the tests search and cut this
// text by exact characters.
std::string levelText() {
  std::ifstream in(DataDir::path("levels.tsv"), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An empty result means the table was accepted. Only std::runtime_error, the type for faulty data,
// is turned into text; another exception type escapes and fails the calling test.
std::string loadError(const std::string& text) {
  try {
    Registry::loadLevels(text);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(Registry, Constants) {
  EXPECT_EQ(Registry::GAINED_END_GAME, 10);
  // applyRemotePrices overwrites this price and the next, so a test that changes them must end
  // with resetForTests for these starting values to hold here.
  EXPECT_EQ(Registry::PRICE_SKIN_ITEM, 1000);
  EXPECT_EQ(Registry::PRICE_JOKER_SHUFFLE, 100);
  EXPECT_EQ(Registry::DAILY_REWARDS_TIME, 1440);
  EXPECT_EQ(
      std::vector<int>(Registry::DAILY_COINS_QTIES.begin(), Registry::DAILY_COINS_QTIES.end()),
      (std::vector<int>{10, 10, 10, 10, 10, 15, 15, 20}));
  EXPECT_EQ(Registry::NOTIFICATION_48, "NOTIFICATION_48");
  EXPECT_EQ(Registry::NOTIFICATION_GIFT, "NOTIFICATION_GIFT");
  EXPECT_EQ(Registry::cumulatedGames, 0);
}

// The parts are year, month from 1, day, hour, minute, second and millisecond in UTC, without
// leading zeros: 09:05:02.045 gives 9_5_2_45.
TEST(Registry, MomentText) {
  EXPECT_EQ(Registry::momentText(MARCH_7_2024), "2024_3_7_9_5_2_45");
  EXPECT_EQ(Registry::momentText(0), "1970_1_1_0_0_0_0");
  EXPECT_EQ(Registry::momentText(1798012800000 + 999), "2026_12_23_8_0_0_999");
  // Moments before 1970 must round down, not towards zero: -1 ms is the last millisecond of 1969,
  // so no part may come out negative.
  EXPECT_EQ(Registry::momentText(-1), "1969_12_31_23_59_59_999");
  EXPECT_EQ(Registry::momentText(951782400000), "2000_2_29_0_0_0_0");
}

TEST(Registry, FirstRun) {
  TempSaveFolder folder;
  Start start;
  Player& p = start.p();
  EXPECT_EQ(p.locale, -1);
  EXPECT_EQ(p.totalCoins, 0);
  EXPECT_TRUE(p.hasNumber0 && p.hasColor0 && p.hasTile0);
  EXPECT_EQ(p.playerID, "2024_3_7_9_5_2_45");
  ASSERT_TRUE(Registry::csvLevels);
  // One row for each LEVEL from 0 to 30.
  EXPECT_EQ(Registry::csvLevels->rows.size(), 31u);
  EXPECT_FALSE(SaveTestDir::exists(folder.dir.file("Vessa.json")));  // not saved here

  EXPECT_TRUE(MvkCore::localSave->saveAll());  // the start-up's save
  json entry = folder.onDisk()["player0"];
  // Equal counts show that the entry holds no key beyond the profile's own fields and lacks none
  // of them.
  EXPECT_EQ(entry.size(), p.fields().size());
  EXPECT_EQ(entry["playerID"], "2024_3_7_9_5_2_45");
  EXPECT_EQ(entry["locale"], -1);
  EXPECT_EQ(entry["name"], "player0");
}

TEST(Registry, SecondRunKeepsTheIdentifierAndTheProgress) {
  TempSaveFolder folder;
  {
    Start first;
    first.p().totalCoins = 340;
    first.p().lastUnlockedLevel = 12;
    first.p().hasColor2 = true;
    first.p().skinColor = 2;
    first.p().isSoundOff = true;
    first.p().locale = 1;
    first.p().latestUpdateOnDailyReward = double(MARCH_7_2024);
    ASSERT_TRUE(MvkCore::localSave->saveAll());
  }
  // The second run starts 24 hours later, so an identifier made anew would begin with 2024_3_8.
  // Finding the old one proves it came from the save.
  Start second(MARCH_7_2024 + 86'400'000);
  Player& p = second.p();
  EXPECT_EQ(p.playerID, "2024_3_7_9_5_2_45");
  EXPECT_EQ(p.totalCoins, 340);
  EXPECT_EQ(p.lastUnlockedLevel, 12);
  EXPECT_TRUE(p.hasColor2);
  EXPECT_EQ(p.skinColor, 2);
  EXPECT_TRUE(p.isSoundOff);
  EXPECT_EQ(p.locale, 1);
  EXPECT_EQ(p.latestUpdateOnDailyReward, double(MARCH_7_2024));
}

TEST(Registry, AProfileSavedBeforeAFieldExistedGetsItsDefault) {
  TempSaveFolder folder;
  SaveTestDir::write(folder.dir.file("Vessa.json"),
                     R"({"player0": {"name": "player0", "playerID": "2020_1_1_0_0_0_0",
                          "totalCoins": 55, "unknownOldField": true}})");
  Start start;
  EXPECT_EQ(start.p().totalCoins, 55);
  EXPECT_EQ(start.p().iBGLandscape, 1);
  EXPECT_TRUE(start.p().hasNumber0);
  EXPECT_EQ(start.p().playerID, "2020_1_1_0_0_0_0");
  // Saving writes the profile's current fields and not the entry that was read, so the unknown key
  // disappears and the missing one is filled in.
  MvkCore::localSave->saveAll();
  json entry = folder.onDisk()["player0"];
  EXPECT_FALSE(entry.contains("unknownOldField"));
  EXPECT_EQ(entry["iBGLandscape"], 1);
}

TEST(Registry, HandEditedValuesAreReadAsTheirFieldsTypes) {
  TempSaveFolder folder;
  // Each value has a type its field does not have. Those with a sensible reading are converted,
  // such as "250" to 250 and 2.7 cut down to 2; the others leave the field at its default.
  SaveTestDir::write(folder.dir.file("Vessa.json"),
                     R"({"player0": {"totalCoins": "250", "locale": "fr", "hasSeenTuto": 1,
                          "latestUpdateOnDailyReward": "1709802302045", "skinTile": 2.7,
                          "playerID": 12345, "currentGrid": "not a list"}})");
  Start start;
  Player& p = start.p();
  EXPECT_EQ(p.totalCoins, 250);
  EXPECT_EQ(p.locale, -1);  // no reading as a number: the default stands
  EXPECT_TRUE(p.hasSeenTuto);
  EXPECT_EQ(p.latestUpdateOnDailyReward, 1709802302045.0);
  EXPECT_EQ(p.skinTile, 2);
  EXPECT_EQ(p.playerID, "12345");
  EXPECT_FALSE(p.currentGrid);
}

TEST(Registry, ADamagedSaveStartsFromTheBackup) {
  TempSaveFolder folder;
  {
    Start first;
    first.p().totalCoins = 100;
    MvkCore::localSave->saveAll();
    first.p().totalCoins = 120;
    MvkCore::localSave->saveAll();  // the backup now holds 100
  }
  std::string main = SaveTestDir::read(folder.dir.file("Vessa.json"));
  // A third of the text is JSON cut off in the middle, so the main file can't be parsed and the
  // load must turn to the backup. The damaged file is kept under a new name.
  SaveTestDir::write(folder.dir.file("Vessa.json"), main.substr(0, main.size() / 3));
  Start second;
  EXPECT_EQ(second.p().totalCoins, 100);
  EXPECT_EQ(second.p().playerID, "2024_3_7_9_5_2_45");
  EXPECT_TRUE(SaveTestDir::exists(folder.dir.file("Vessa.json.damaged-1")));
}

TEST(Registry, NoUsableSaveAtAllStartsWithTheDefaults) {
  TempSaveFolder folder;
  SaveTestDir::write(folder.dir.file("Vessa.json"), "\x00\x01garbage");
  // The backup is cut off inside a list, so it can't rescue the start either.
  SaveTestDir::write(folder.dir.file("Vessa.json.bak"), "{\"player0\": [");
  Start start;
  EXPECT_EQ(start.p().toEntry()["totalCoins"], 0);
  EXPECT_EQ(start.p().playerID, "2024_3_7_9_5_2_45");
  EXPECT_TRUE(MvkCore::localSave->saveAll());
}

TEST(Registry, AnUnwritableSaveFolderStillStarts) {
  SaveTestDir dir;
  SaveTestDir::write(dir.file("file"), "x");
  KeyValueStore::setFolder(dir.file("file"));  // a file where the folder should be
  {
    // The inner block ends this Start before the store's folder is set back below.
    Start start;
    EXPECT_EQ(start.p().locale, -1);
    EXPECT_FALSE(MvkCore::localSave->saveAll());
  }
  KeyValueStore::setFolder("");
}

TEST(Registry, TheLevelTableIsCheckedAtLoad) {
  std::string good = levelText();
  EXPECT_EQ(loadError(good), "");
  // The match includes the tab and must begin the line, so taking out LEVEL 7 leaves 17 and 27 in
  // place.
  auto without = [&](int level) {  // the table with one row taken out
    std::string out, line;
    std::istringstream in(good);
    while (std::getline(in, line))
      if (line.rfind(std::to_string(level) + "\t", 0) != 0) out += line + "\n";
    return out;
  };
  EXPECT_EQ(loadError(without(7)),
            "levels.tsv: no row for LEVEL 7 (every LEVEL from 0 to 30 needs one)");
  // Without its last row the table has no gap, so a search for holes between rows would miss this;
  // the end has to be checked separately.
  EXPECT_NE(loadError(without(30)).find("must reach 30"), std::string::npos);

  // The 39 characters are five rows of four cells, 5 * 7 plus 4 separators. The replacement has
  // the same shape with holes only, so nothing but the missing cells can be refused.
  std::string noCell = good;
  noCell.replace(noCell.find("1,1,1,1_1,1,1,1_0,2,2,0_1,1,1,1_1,1,1,1"), 39,
                 "0,0,0,0_0,0,0,0_0,0,0,0_0,0,0,0_0,0,0,0");
  EXPECT_EQ(loadError(noCell), "levels.tsv: line 5 (LEVEL 3): the map has no cell");

  std::string emptyMap = good;
  // The searched text is 7 characters long, so at is the first character of the map. Erasing up to
  // the next tab empties the cell without shifting the columns after it.
  size_t at = emptyMap.find("\n4\t\t20\t") + 7;
  emptyMap.erase(at, emptyMap.find('\t', at) - at);
  EXPECT_EQ(loadError(emptyMap), "levels.tsv: line 6 (LEVEL 4): the map has no cell");

  std::string twice = good + "3\t\t20\t1,1\t\t5\t\t\n";
  EXPECT_EQ(loadError(twice),
            "levels.tsv: line 33 (LEVEL 3): LEVEL 3 is given twice, also on line 5");

  std::string text = good;
  text.replace(text.find("\n12\t"), 4, "\ntwelve\t");
  EXPECT_EQ(loadError(text), "levels.tsv: line 14: LEVEL is not a whole number from 0");

  std::string badDifficulty = good;
  badDifficulty.replace(badDifficulty.find("\t-7\t"), 4, "\thard\t");
  EXPECT_EQ(loadError(badDifficulty), "levels.tsv: line 2 (LEVEL 0): DIFFICULTY is not a number");

  EXPECT_EQ(loadError(good.substr(0, good.find('\n') + 1)),
            "levels.tsv: the level table has no row");
  EXPECT_EQ(loadError(""), "levels.tsv: the header (line 1) has no LEVEL column");
  EXPECT_EQ(loadError("LEVEL\tMAP\n"), "levels.tsv: the header (line 1) has no DIFFICULTY column");
  // A blank first line is taken as the header and not skipped.
  EXPECT_EQ(loadError(std::string("\r\n") + good),
            "levels.tsv: the header (line 1) has no LEVEL column");
}

TEST(Registry, ALevelTableWithCrLfLoadsTheSame) {
  std::string good = levelText(), crlf;
  for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Registry::loadLevels(crlf);
  EXPECT_EQ(Registry::csvLevels->rows.size(), 31u);
  EXPECT_EQ(MissionVO::forLevel(*Registry::csvLevels, 24).difficulty, 10);
  Registry::resetForTests();
}

TEST(Registry, AnUnreadableLevelTableIsAClearError) {
  SaveTestDir dir;
  std::string root = DataDir::root();
  // The data root is shared by the whole test program, so the old one is kept and set back at the
  // end.
  DataDir::setRoot(dir.path);
  std::string file = dir.file("levels.tsv");
  // Returns a text on success too, so a file that is wrongly accepted shows up as a plain
  // mismatch.
  auto readError = [] {
    try {
      Registry::readLevelTable();
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(readError(), file + ": the level table does not exist");
  std::filesystem::create_directory(file);
  EXPECT_EQ(readError(), file + ": the level table is a folder, not a file");
  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);  // no writer: reading must not wait
  EXPECT_EQ(readError(), file + ": the level table is a FIFO, not a file");
  std::filesystem::remove(file);
  // One byte over the limit, the smallest size that must be refused.
  SaveTestDir::write(file, std::string(MissionVO::MAX_TABLE_BYTES + 1, '1'));
  EXPECT_EQ(readError(), file + ": the level table is larger than 1 MB, the most it may hold");
  DataDir::setRoot(root);
}

// A row the layout can not show or whose numbers are out of range stops the
// start with its line and level named.
TEST(Registry, LevelRowsAreBoundedAndTypeChecked) {
  std::string good = levelText();
  const std::string level3 = "3\t\t20\t1,1,1,1_1,1,1,1_0,2,2,0_1,1,1,1_1,1,1,1\t\t2\t\t";
  ASSERT_NE(good.find(level3), std::string::npos);
  auto with = [&](const std::string& row) {
    std::string t = good;
    return t.replace(t.find(level3), level3.size(), row);
  };
  const std::string at = "levels.tsv: line 5 (LEVEL 3): ";
  struct Case {
    std::string row, error;
  };
  // One "1" and 999 times ",1" make 1 + 1998 = 1999 characters. The row also has far too many
  // columns, so the expected error shows that the length is checked first.
  std::string wide = "1";
  for (int k = 0; k < 999; ++k) wide += ",1";
  for (auto c : {
           Case{"3\t\t20\t1,1,1,1_1,1,1_1,1,1,1\t\t2\t\t",
                "the map's row 2 has 3 cells, its first row 4 (rows must be equally long)"},
           Case{"3\t\t20\t1,1,1,1_1,1,1,1,1\t\t2\t\t",
                "the map's row 2 has 5 cells, its first row 4 (rows must be equally long)"},
           Case{"3\t\t20\t1,1,1,1,1,1,1_1,1,1,1,1,1,1\t\t2\t\t",
                "the map has 7 columns, more than 6"},
           Case{"3\t\t20\t1_1_1_1_1_1_1\t\t2\t\t", "the map has more than 6 rows"},
           Case{"3\t\t20\t" + wide + "\t\t2\t\t", "the map has 1999 characters, more than 256"},
           Case{"3\t\t20\t1,-1,1\t\t2\t\t",
                "the map's row 1 holds '-1', no cell code (0 a hole, 1 an empty cell, 2 a star, 3 "
                "to 10 a value)"},
           Case{"3\t\t20\t1,x\t\t2\t\t",
                "the map's row 1 holds 'x', no cell code (0 a hole, 1 an empty cell, 2 a star, 3 "
                "to 10 a value)"},
           Case{"3\t\t20\t1,1_1e9,1\t\t2\t\t",
                "the map's row 2 holds '1e9', no cell code (0 a hole, 1 an empty cell, 2 a star, 3 "
                "to 10 a value)"},
           Case{"3\t\t20\t1,11\t\t2\t\t",
                "the map's row 1 holds '11', no cell code (0 a hole, 1 an empty cell, 2 a star, 3 "
                "to 10 a value)"},
           Case{"3\t\t-5\t1,1\t\t2\t\t", "MOVES is not a whole number from 0 to 1000000"},
           Case{"3\tsoon\t20\t1,1\t\t2\t\t", "CHRONO is not a whole number from 0 to 1000000"},
           Case{"3\t\t20\t1,1\t\t1e20\t\t", "DIFFICULTY is not a whole number from -10 to 100"},
           Case{"3\t\t20\t1,1\t\t2.5\t\t", "DIFFICULTY is not a whole number from -10 to 100"},
           Case{"3\t\t20\t1,1\t\t-11\t\t", "DIFFICULTY is not a whole number from -10 to 100"},
       }) {
    EXPECT_EQ(loadError(with(c.row)), at + c.error) << c.row;
  }
  // The limits themselves still load: six by six, codes up to 10.
  EXPECT_EQ(loadError(with("3\t\t20\t1,1,1,1,1,10_1,1,1,1,1,1_1,1,1,1,1,1_1,1,1,1,1,1_1,1,1,1,1,"
                           "1_1,1,1,1,1,1\t\t100\t\t")),
            "");
}

// A missing store or profile is a mistake in the calling code, so it is a std::logic_error, apart
// from the std::runtime_error used for faulty data.
TEST(Registry, LoadLocalSaveNeedsTheStoreAndTheProfile) {
  MvkCore::localSave.reset();
  EXPECT_THROW(Registry::loadLocalSave(), std::logic_error);
  MvkCore::localSave = std::make_shared<MvkSave>();
  try {
    Registry::loadLocalSave();
    ADD_FAILURE() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "MvkSave::_profile can not be null");
  }
  MvkCore::localSave.reset();
}

namespace {

TEST(Registry, RemotePricesAreReadAsWholeNumbers) {
  struct Case {
    std::string text;
    int price;
  };
  for (const Case& c : {Case{"150", 150}, Case{"abc", 0}, Case{"12.9", 12}, Case{" 200 ", 200},
                        Case{"1e3", 1000}, Case{"15 coins", 0},
                        // Below 0 counts as 0, as letters do: a purchase never pays the player.
                        Case{"-3.7", 0}, Case{"-1000", 0}, Case{"-99999999999", 0},
                        // Past what coins can reach: a purchase never made, and no sum overflows.
                        Case{"99999999999", Player::MAX_COINS}}) {
    // Each case starts from the built-in prices, so a price left by the case before can't pass for
    // a result.
    Registry::resetForTests();
    // The callback plays the remote source. Handing back byDefault stands for a key without a
    // remote value, and that text must read back as the same price.
    Registry::applyRemotePrices([&](const std::string& key, const std::string& byDefault) {
      return key == "COST_SHUFFLE" ? c.text : byDefault;
    });
    EXPECT_EQ(Registry::PRICE_JOKER_SHUFFLE, c.price) << c.text;
    EXPECT_EQ(Registry::PRICE_SKIN_ITEM, 1000) << c.text;  // no value: the current price stays
  }
  // Each key is asked for with its current price as the default.
  Registry::resetForTests();
  // A price other than the built-in 1000 shows that the default passed to the callback is the
  // price in force at that moment.
  Registry::PRICE_SKIN_ITEM = 750;
  std::vector<std::string> asked;
  Registry::applyRemotePrices([&](const std::string& key, const std::string& byDefault) {
    asked.push_back(key + "=" + byDefault);
    return key == "COST_SKIN" ? std::string("2000") : byDefault;
  });
  EXPECT_EQ(asked, (std::vector<std::string>{"COST_SHUFFLE=100", "COST_SKIN=750"}));
  EXPECT_EQ(Registry::PRICE_SKIN_ITEM, 2000);
  EXPECT_EQ(Registry::PRICE_JOKER_SHUFFLE, 100);
  Registry::resetForTests();
}

}  // namespace
