#include "mavik/core/MvkScreen.h"

#include "mavik/core/MvkClip.h"
#include "mavik/core/MvkCore.h"
#include "platform/Memory.h"

void MvkScreen::onAddedToStage() {
  if (initialized_) return;
  initialized_ = true;
  initialize();
  if (auto restore = std::move(restoreAfterBuild)) {
    restoreAfterBuild = nullptr;
    restore();
  }
}

void MvkScreen::initialize() {
  const Device& d = MvkCore::stage->device();
  if (MvkCore::actualScreenRatio > MvkCore::referenceScreenRatio) {
    xOffset = (d.screenWidth - MvkCore::wRef * MvkCore::scale) / 2;
    x = xOffset;
    y = 0;
  } else {
    yOffset = (d.screenHeight - MvkCore::hRef * MvkCore::scale) / 2;
    x = 0;
    y = yOffset;
  }
}

void MvkScreen::align(Node& node, std::string_view hAlign, std::string_view vAlign, double hMargin,
                      double vMargin) {
  Stage* root = MvkCore::stage;
  if (!root) return;
  double s = MvkCore::scale;
  double screenW = root->stageWidth(), screenH = root->stageHeight();
  if (hAlign == CENTER)
    node.x = (screenW - node.width()) / 2 + hMargin * s - x;
  else if (hAlign == LEFT)
    node.x = hMargin * s - x;
  else if (hAlign == RIGHT)
    node.x = screenW - node.width() - hMargin * s - x;
  if (vAlign == MIDDLE)
    node.y = (screenH - node.height()) / 2 + vMargin * s - y;
  else if (vAlign == TOP)
    node.y = vMargin * s - y;
  else if (vAlign == BOTTOM)
    node.y = root->height() - node.height() - vMargin * s - y;
}

void MvkScreen::update() {
  // A clip's step may change the registry; the step walks the list as it stood.
  auto registered = MvkCore::clips;
  for (auto& clip : registered)
    if (clip->isPlaying) clip->update();
}

void MvkScreen::unLoad() {
  dispose();
  removeFromParent();
}

void MvkScreen::dispose() {
  MvkCore::unregisterAnimatedClips(false);
  // Ownership has freed what the screen held; what the C library keeps of it
  // goes back to the system (asking a second time would find nothing more).
  Memory::reclaim();
}
