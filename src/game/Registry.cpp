#include "game/Registry.h"

#include <chrono>
#include <stdexcept>

#include "game/meta/MissionVO.h"
#include "game/meta/VessaAds.h"
#include "mavik/core/MvkCore.h"
#include "mavik/save/MvkSave.h"
#include "mavik/utils/MvkU.h"
#include "platform/DataDir.h"
#include "platform/files/RegularFile.h"
#include "platform/time/WallClock.h"

void Registry::loadLocalSave() {
  std::shared_ptr<MvkSave> save = MvkCore::localSave;
  if (!save) throw std::logic_error("Registry::loadLocalSave: MvkCore::localSave is not set");
  std::shared_ptr<MvkSaveProfile> profile = save->getProfile();
  if (!profile) throw std::logic_error("MvkSave::_profile can not be null");

  // Every field of the table, whatever it holds now as its default; a map
  // field (the generic object type) is no saved field of its own.
  for (const MvkField& field : profile->fields())
    if (field.type != MvkFieldType::Map) save->registerItem(field.name, "", field.get(*profile));

  loadLevels(readLevelTable());

  // On the first run nothing usable is stored, so the moment becomes the id;
  // later runs read the stored one back.
  save->registerItem("playerID", "", momentText(WallClock::nowMs()));
}

std::string Registry::readLevelTable() {
  std::string path = DataDir::path("levels.tsv"), text, error;
  if (!RegularFile::read(path, MissionVO::MAX_TABLE_BYTES, text, error))
    throw std::runtime_error(excerpt(path, 200) + ": the level table " + error);
  return text;
}

void Registry::loadLevels(const std::string& text, const std::string& source) {
  auto table = std::make_shared<MvkCSV>(text, "\t");
  MissionVO::validateTable(*table, source);
  csvLevels = std::move(table);
}

void Registry::applyRemotePrices(const RemoteText& valueAsText) {
  auto price = [&](const std::string& key, int current) {
    std::optional<double> n = MvkU::readNumber(valueAsText(key, std::to_string(current)));
    return n ? MvkU::truncToInt(*n) : 0;
  };
  PRICE_JOKER_SHUFFLE = price("COST_SHUFFLE", PRICE_JOKER_SHUFFLE);
  PRICE_SKIN_ITEM = price("COST_SKIN", PRICE_SKIN_ITEM);
}

std::string Registry::momentText(int64_t msSinceEpoch) {
  using namespace std::chrono;
  sys_time<milliseconds> t{milliseconds(msSinceEpoch)};
  sys_days day = floor<days>(t);
  year_month_day ymd{day};
  milliseconds inDay = t - day;
  hh_mm_ss<milliseconds> clock{inDay};
  return std::to_string(int(ymd.year())) + "_" + std::to_string(unsigned(ymd.month())) + "_" +
         std::to_string(unsigned(ymd.day())) + "_" + std::to_string(clock.hours().count()) + "_" +
         std::to_string(clock.minutes().count()) + "_" + std::to_string(clock.seconds().count()) +
         "_" + std::to_string(clock.subseconds().count());
}

void Registry::resetForTests() {
  PRICE_SKIN_ITEM = 1000;
  PRICE_JOKER_SHUFFLE = 100;
  player.reset();
  csvLevels.reset();
  vessaAds.reset();
  nbBGFrames = 0;
  globalBG.reset();
  cumulatedGames = 0;
}
