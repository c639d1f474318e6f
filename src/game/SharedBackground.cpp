#include "game/SharedBackground.h"

#include <algorithm>
#include <cmath>

#include "game/ArtCatalogue.h"
#include "game/Registry.h"
#include "mavik/core/MvkCore.h"
#include "mavik/utils/MvkArt.h"
#include "platform/display/Stage.h"

namespace {

int clampFrame(int frame) {
  if (Registry::nbBGFrames <= 0) {
    const ArtCatalogue::Entry* e = ArtCatalogue::find(ArtCatalogue::BGLandscape.name());
    Registry::nbBGFrames = e ? e->frames : 1;
  }
  return std::clamp(frame, 1, std::max(1, Registry::nbBGFrames));
}

}  // namespace

void SharedBackground::draw(int frame) {
  Stage* stage = MvkCore::stage;
  if (!stage) return;
  if (auto old = Registry::globalBG) old->removeFromParent();
  auto bmp = MvkArt::getBmpAtFrame(ArtCatalogue::BGLandscape, clampFrame(frame));
  auto bg = BitmapNode::create(bmp);
  bg->name = "globalBG";
  bg->mouseEnabled = false;
  const Device& d = stage->device();
  double w = bmp->width(), h = bmp->height();
  double k = w / h > MvkCore::actualScreenRatio ? d.screenHeight / h : d.screenWidth / w;
  bg->scaleX = (std::floor(w * k + 0.5) + 1) / w;
  bg->scaleY = (std::floor(h * k + 0.5) + 1) / h;
  Registry::globalBG = bg;
  if (auto root = stage->getChildByName("MvkCore")) root->addChildAt(bg, 0);
}

void SharedBackground::showFrame(int frame) {
  auto bg = Registry::globalBG;
  if (!bg) return draw(frame);
  double w = bg->width(), h = bg->height();
  bg->bitmap = MvkArt::getBmpAtFrame(ArtCatalogue::BGLandscape, clampFrame(frame));
  bg->setWidth(w);
  bg->setHeight(h);
}
