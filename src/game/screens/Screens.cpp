#include "game/screens/Screens.h"

#include "game/Registry.h"
#include "game/screens/SandboxScreen.h"
#include "game/screens/TitleScreen.h"
#include "mavik/core/MvkCore.h"

namespace Screens {

void openTitle(bool openHelp) { MvkCore::switchToScreen(std::make_shared<TitleScreen>(openHelp)); }

// Until the game screen lands, a level plays on the board sandbox.
void openGame(bool /*launchTuto*/, int iLevel, std::optional<MissionVO> /*missionVO*/) {
  MvkCore::switchToScreen(std::make_shared<SandboxScreen>(iLevel));
}

void openCurrentLevel() {
  int level = Registry::player ? Registry::player->lastUnlockedLevel : 0;
  openGame(false, level, std::nullopt);
}

// Until the skin shop lands, the hub stays where it is.
void openSkins() {}

}  // namespace Screens
