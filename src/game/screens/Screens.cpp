#include "game/screens/Screens.h"

#include <memory>

#include "game/Registry.h"
#include "game/meta/LevelInProgress.h"
#include "game/screens/GameScreen.h"
#include "game/screens/SkinScreen.h"
#include "game/screens/TitleScreen.h"
#include "mavik/core/MvkCore.h"
#include "mavik/save/MvkSave.h"

namespace Screens {

void openTitle(bool openHelp) { MvkCore::switchToScreen(std::make_shared<TitleScreen>(openHelp)); }

void openGame(bool launchTuto, int iLevel, std::optional<MissionVO> missionVO) {
  MvkCore::switchToScreen(std::make_shared<GameScreen>(launchTuto, iLevel, std::move(missionVO)));
}

void openCurrentLevel(bool allowTutorial) {
  auto player = Registry::player;
  if (!Registry::csvLevels) Registry::loadLevels(Registry::readLevelTable());
  int level = player ? player->lastUnlockedLevel : 0;
  // The tutorial marks itself seen at its first step, so only a player who
  // never began it is led through it.
  bool tutorial = allowTutorial && player && !player->hasSeenTuto;
  openGame(tutorial, level, MissionVO::forLevel(*Registry::csvLevels, level));
}

bool resumeLevel() {
  auto player = Registry::player;
  if (!player || !player->currentGrid) return false;
  if (!Registry::csvLevels) Registry::loadLevels(Registry::readLevelTable());
  auto level = LevelInProgress::read(*player, *Registry::csvLevels);
  if (!level) {
    // Set aside: saved so, before the level starts afresh.
    if (MvkCore::localSave) MvkCore::localSave->saveAll();
    return false;
  }
  MvkCore::switchToScreen(
      GameScreen::resumed(*level, MissionVO::forLevel(*Registry::csvLevels, level->level)));
  return true;
}

void openSkins() { MvkCore::switchToScreen(std::make_shared<SkinScreen>()); }

}  // namespace Screens
