#include "game/Registry.h"

#include <algorithm>
#include <stdexcept>

#include "game/meta/MissionVO.h"
#include "game/meta/VessaAds.h"
#include "mavik/core/MvkCore.h"
#include "mavik/save/MvkSave.h"
#include "mavik/utils/MvkU.h"
#include "platform/DataDir.h"
#include "platform/files/RegularFile.h"
#include "platform/time/Calendar.h"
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
  // What a damaged or edited save holds past what the game makes is brought
  // back within bounds, and said once.
  if (auto* loaded = dynamic_cast<Player*>(profile.get())) {
    std::vector<std::string> notes = loaded->clampLoaded();
    if (!notes.empty()) {
      std::string line = "the save held values the game never makes, kept within bounds:";
      for (const std::string& note : notes) line += " " + note + ";";
      line.pop_back();
      errorLine(line);
    }
  }

  loadLevels(readLevelTable());

  // On the first run nothing usable is stored, so the moment becomes the id;
  // later runs read the stored one back.
  save->registerItem("playerID", "", momentText(WallClock::nowMs()));
}

std::string Registry::readLevelTable() {
  std::string path = DataDir::path("levels.tsv"), text, error;
  if (!RegularFile::read(path, MissionVO::MAX_TABLE_BYTES, text, error))
    throw std::runtime_error(excerpt(path, PATH_EXCERPT) + ": the level table " + error);
  return text;
}

void Registry::loadLevels(const std::string& text, const std::string& source) {
  auto table = std::make_shared<MvkCSV>(text, "\t");
  MissionVO::validateTable(*table, source);
  csvLevels = std::move(table);
}

void Registry::applyRemotePrices(const RemoteText& valueAsText) {
  // A price below 0 counts as 0, as letters do: no purchase ever pays the
  // player. One above what coins can reach is a purchase never made.
  auto price = [&](const std::string& key, int current) {
    std::optional<double> n = MvkU::readNumber(valueAsText(key, std::to_string(current)));
    return n ? std::clamp(MvkU::truncToInt(*n), 0, Player::MAX_COINS) : 0;
  };
  PRICE_JOKER_SHUFFLE = price("COST_SHUFFLE", PRICE_JOKER_SHUFFLE);
  PRICE_SKIN_ITEM = price("COST_SKIN", PRICE_SKIN_ITEM);
}

std::string Registry::momentText(int64_t msSinceEpoch) {
  CalendarDate d = Calendar::dateOf(msSinceEpoch);
  return std::to_string(d.year) + "_" + std::to_string(d.month) + "_" + std::to_string(d.day) +
         "_" + std::to_string(d.hour) + "_" + std::to_string(d.minute) + "_" +
         std::to_string(d.second) + "_" + std::to_string(d.millisecond);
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
