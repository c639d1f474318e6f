#include "game/tools/SkinShopTool.h"

#include <algorithm>
#include <memory>

#include "game/ArtCatalogue.h"
#include "game/Locale.h"
#include "game/Registry.h"
#include "game/Skin.h"
#include "game/screens/Screens.h"
#include "mavik/core/MvkCore.h"
#include "mavik/save/MvkSave.h"
#include "mavik/utils/MvkArt.h"
#include "platform/display/Stage.h"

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
  auto background = BitmapNode::create(
      MvkArt::getBmpAtFrame(ArtCatalogue::BGLandscape, std::max(1, int(p.iBGLandscape))));
  background->name = "globalBG";
  background->mouseEnabled = false;
  const Device& d = MvkCore::stage->device();
  double cover = std::max(d.screenWidth / double(background->bitmap->width()),
                          d.screenHeight / double(background->bitmap->height()));
  background->scaleX = background->scaleY = cover;
  if (auto root = MvkCore::stage->getChildByName("MvkCore")) root->addChildAt(background, 0);

  Screens::openSkins();
}
