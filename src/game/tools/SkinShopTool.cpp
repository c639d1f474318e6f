/*
 * Sets up the player, the save, the language and the skin, then opens the skin shop over the
 * shared background. The profile is registered before the save is loaded, and the language and
 * skin are read only afterwards, from the loaded player.
 */
#include "game/tools/SkinShopTool.h"

#include <algorithm>
#include <memory>

#include "game/Locale.h"
#include "game/Registry.h"
#include "game/SharedBackground.h"
#include "game/Skin.h"
#include "game/screens/Screens.h"
#include "mavik/core/MvkCore.h"
#include "mavik/save/MvkSave.h"

void openSkinShopTool(const std::string& deviceLanguageCode) {
  Registry::player = std::make_shared<Player>("player0");
  MvkCore::localSave = std::make_shared<MvkSave>();
  MvkCore::localSave->bind("Vessa");
  MvkCore::localSave->registerProfile(Registry::player);
  Registry::loadLocalSave();
  Player& p = *Registry::player;
  Locale::chooseLanguage(p.locale, deviceLanguageCode);
  MvkCore::localSave->saveAll();
  Skin::setINumber(p.skinNumber);
  Skin::iColor = p.skinColor;
  Skin::iTile = p.skinTile;

  // The background the game keeps under every screen, covering the device.
  SharedBackground::draw(std::max(1, int(p.iBGLandscape)));

  Screens::openSkins();
}
