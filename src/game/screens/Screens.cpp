#include "game/screens/Screens.h"

#include <memory>

#include "game/screens/SkinScreen.h"
#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"

namespace Screens {

// Placeholder until the title screen is merged: a plain empty screen.
void openTitle(bool) { MvkCore::switchToScreen(std::make_shared<MvkScreen>()); }

// Placeholder until the game screen is merged: a plain empty screen.
void openGame(bool, int, std::optional<MissionVO>) {
  MvkCore::switchToScreen(std::make_shared<MvkScreen>());
}

// Placeholder until the game screen is merged: a plain empty screen.
void openCurrentLevel() { MvkCore::switchToScreen(std::make_shared<MvkScreen>()); }

void openSkins() { MvkCore::switchToScreen(std::make_shared<SkinScreen>()); }

}  // namespace Screens
