// Seeded, bounded fuzzing of everything that reads bytes a player or a disk
// could have damaged: the table reader, the map reader, the store loader.
// It passes when nothing crashes and the sanitizers stay quiet.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "game/meta/MissionVO.h"
#include "game/meta/Player.h"
#include "mavik/save/MvkSave.h"
#include "mavik/utils/MvkCSV.h"
#include "mavik/utils/MvkU.h"
#include "platform/DataDir.h"
#include "platform/store/FileKeyValueStore.h"
#include "support/Mutate.h"
#include "support/SaveTestDir.h"

using json = nlohmann::json;

namespace {

// Random text, mostly from the characters that mean something to the readers.
std::string randomText(std::mt19937& rng, size_t maxLength) {
  static const std::string meaningful = "\t\n\r,_;0123456789-+.eE \"{}[]:";
  std::uniform_int_distribution<size_t> length(0, maxLength);
  std::uniform_int_distribution<int> pick(0, 9), byte(0, 255);
  std::uniform_int_distribution<size_t> symbol(0, meaningful.size() - 1);
  std::string s(length(rng), ' ');
  for (char& c : s) c = pick(rng) < 8 ? meaningful[symbol(rng)] : char(byte(rng));
  return s;
}

std::string levelText() { return SaveTestDir::read(DataDir::path("levels.tsv")); }

}  // namespace

TEST(Fuzz, TableReaderAndLevelRecords) {
  std::mt19937 rng(1);
  std::string good = levelText();
  for (int k = 0; k < 1200; ++k) {
    std::string text = k % 2 ? randomText(rng, 300) : mutate(good, rng, 1, 6);
    for (const char* sep : {"\t", ";", ",", ""}) {
      MvkCSV t(text, sep);
      for (const std::string& column : t.header) {
        double max = t.getMaxInField(column);
        EXPECT_GE(max, 0);
        MvkRow row = t.getLineAt(column, max);
        MissionVO m(row);
        auto grid = m.grid();
        ASSERT_FALSE(grid.empty());
        MissionVO::objective(&m, int(grid.size()), int(grid.front().size()));
        MissionVO::objective(&m, std::uniform_int_distribution<int>(-100, 100)(rng), 7);
      }
    }
    try {
      MvkCSV t(text, "\t");
      MissionVO::validateTable(t, "fuzz");
      // A table that passes can be played at every level the choice gives.
      for (int n : {0, 1, 30, 31, 1000, 2147483647}) {
        MissionVO m = MissionVO::forLevel(t, n);
        auto grid = m.grid();
        EXPECT_GT(MissionVO::objective(&m, int(grid.size()), int(grid.front().size())), 0);
      }
    } catch (const std::runtime_error&) {
    }
  }
}

TEST(Fuzz, MapReader) {
  std::mt19937 rng(2);
  for (int k = 0; k < 5000; ++k) {
    std::string text = randomText(rng, 200);
    for (const char* type : {"int", "string"}) {
      MvkGrid g = MvkU::stringToDoubleArray(text, type);
      ASSERT_FALSE(g.empty());
      size_t rows = g.front().size();
      for (const auto& column : g) ASSERT_EQ(column.size(), rows);
    }
    MissionVO m;
    m.map = text;
    m.difficulty = std::uniform_int_distribution<int>(-1000, 1000)(rng);
    m.grid();
    MissionVO::objective(&m, 6, 6);
    MvkU::readNumber(text);
  }
}

TEST(Fuzz, StoreLoaderAndProfileLoad) {
  SaveTestDir dir;
  std::mt19937 rng(3);
  // A real save to damage.
  std::string good;
  {
    FileKeyValueStore store(dir.path, "Vessa");
    Player p;
    p.totalCoins = 1234;
    p.playerID = "2024_3_7_9_5_2_45";
    p.currentGrid = MvkList{1, 2, 3};
    store.data()["player0"] = p.toEntry();
    ASSERT_EQ(store.flush(), KeyValueStore::FlushResult::Written);
    good = SaveTestDir::read(store.mainPath());
  }
  KeyValueStore::setFolder(dir.path);
  for (int k = 0; k < 400; ++k) {
    std::filesystem::remove_all(dir.path);
    std::filesystem::create_directories(dir.path);
    std::string mainBytes = k % 3 == 0 ? randomText(rng, 400) : mutate(good, rng, 1, 6);
    SaveTestDir::write(dir.file("Vessa.json"), mainBytes);
    if (k % 2) SaveTestDir::write(dir.file("Vessa.json.bak"), mutate(good, rng, 1, 6));

    auto p = std::make_shared<Player>();
    MvkSave save;
    ASSERT_TRUE(save.bind("Vessa"));
    ASSERT_TRUE(FileKeyValueStore::isValidRecord(*save.data()));
    save.registerProfile(p);
    for (const MvkField& f : p->fields()) save.registerItem(f.name, "", f.get(*p));
    ASSERT_TRUE(save.data()->at("player0").is_object());

    if (k % 10 == 0) {  // and what it saves loads back as it was
      ASSERT_TRUE(save.saveAll());
      FileKeyValueStore back(dir.path, "Vessa");
      EXPECT_EQ(back.loadedFrom(), FileKeyValueStore::Source::Main);
      EXPECT_EQ(back.data()["player0"], p->toEntry());
    }
    // Damaged bytes are never lost: they are the main file, the backup or set aside.
    if (!FileKeyValueStore::parseRecord(mainBytes)) {
      EXPECT_EQ(SaveTestDir::read(dir.file("Vessa.json.damaged-1")), mainBytes);
    }
  }
  KeyValueStore::setFolder("");
}

TEST(Fuzz, RecordParser) {
  std::mt19937 rng(4);
  std::string good = json{{"player0", Player().toEntry()}}.dump();
  for (int k = 0; k < 20000; ++k) {
    std::string bytes = k % 2 ? randomText(rng, 200) : mutate(good, rng, 1, 6);
    auto record = FileKeyValueStore::parseRecord(bytes);
    if (record) {
      EXPECT_TRUE(FileKeyValueStore::isValidRecord(*record));
      // Whatever parsed converts into a profile without trouble.
      Player p;
      if (record->contains("player0")) {
        const json& entry = record->at("player0");
        for (const MvkField& f : p.fields()) {
          if (auto it = entry.find(f.name); it != entry.end()) f.set(p, *it);
        }
      }
    }
  }
}
