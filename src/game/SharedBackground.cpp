/*
 * Puts one picture behind the screens and swaps its frame on request. draw builds a new node,
 * scales it to cover the device and stores it in Registry::globalBG; showFrame changes only the
 * picture of that node, or calls draw when there is none. Both remember the clamped frame, so the
 * hook draw installs can repeat it before a rebuild.
 */
#include "game/SharedBackground.h"

#include <algorithm>
#include <cmath>

#include "game/ArtCatalogue.h"
#include "game/Registry.h"
#include "mavik/core/MvkCore.h"
#include "mavik/utils/MvkArt.h"
#include "platform/display/Stage.h"

namespace {

int shown = 1;

int clampFrame(int frame) {
  // The count is looked up while it is unset and then kept in Registry; with no catalogue entry it
  // becomes 1.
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
  shown = clampFrame(frame);
  auto bmp = MvkArt::getBmpAtFrame(ArtCatalogue::BGLandscape, shown);
  // The largest picture of a frame: painted while the screen over it is built.
  bmp->paintAhead();
  auto bg = BitmapNode::create(bmp);
  bg->name = "globalBG";
  bg->mouseEnabled = false;
  const Device& d = stage->device();
  double w = bmp->width(), h = bmp->height();
  // Covers the screen: a 2000 x 1000 picture on a 1000 x 800 screen is the wider one, so height
  // decides, k is 0.8 and the width of 1600 overhangs. Below, rounding and one extra pixel make it
  // 1601 x 801, leaving no gap at the edges.
  double k = w / h > MvkCore::actualScreenRatio ? d.screenHeight / h : d.screenWidth / w;
  bg->scaleX = (std::floor(w * k + 0.5) + 1) / w;
  bg->scaleY = (std::floor(h * k + 0.5) + 1) / h;
  Registry::globalBG = bg;
  // Index 0 puts it beneath the root's other children.
  if (auto root = stage->getChildByName("MvkCore")) root->addChildAt(bg, 0);
  // Before the screen is made again: a game screen bakes the background under its board.
  MvkCore::beforeRebuild = [] {
    if (Registry::globalBG) draw(shown);
  };
}

void SharedBackground::showFrame(int frame) {
  auto bg = Registry::globalBG;
  if (!bg) return draw(frame);
  // The size is read before the bitmap is replaced, to be set again afterwards.
  double w = bg->width(), h = bg->height();
  shown = clampFrame(frame);
  bg->bitmap = MvkArt::getBmpAtFrame(ArtCatalogue::BGLandscape, shown);
  bg->setWidth(w);
  bg->setHeight(h);
}

int SharedBackground::frame() { return shown; }
