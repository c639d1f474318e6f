#include "game/screens/SandboxScreen.h"

#include <SDL.h>

#include <algorithm>

#include "game/ArtCatalogue.h"
#include "game/Registry.h"
#include "game/meta/MissionVO.h"
#include "game/tilemap/GameMap.h"
#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkText.h"
#include "mavik/utils/MvkArt.h"
#include "platform/display/Stage.h"

SandboxScreen::SandboxScreen(int level) : level_(level) { name = "sandboxScreen"; }

void SandboxScreen::initialize() {
  MvkScreen::initialize();
  double s = MvkCore::scale;
  if (!Registry::csvLevels) Registry::loadLevels(Registry::readLevelTable());
  MissionVO mission = MissionVO::forLevel(*Registry::csvLevels, level_);

  // The background lies under the screen, in the core's root node, as the
  // game's shared background does: the screen shake never uncovers the stage.
  background_ = BitmapNode::create(MvkArt::getBmpAtFrame(ArtCatalogue::BGLandscape, 1));
  background_->name = "bgSandbox";
  background_->mouseEnabled = false;
  const Device& d = MvkCore::stage->device();
  double cover = std::max(d.screenWidth / double(background_->bitmap->width()),
                          d.screenHeight / double(background_->bitmap->height()));
  background_->scaleX = background_->scaleY = cover;
  if (auto root = MvkCore::stage->getChildByName("MvkCore")) root->addChildAt(background_, 0);

  board_ = std::make_shared<GameMap>(false, &mission);
  objective_ = MissionVO::objective(&mission, board_->GRID_WIDTH, board_->GRID_HEIGHT);
  double w = board_->cellSize(), gap = 2 * s;
  double boardW = board_->GRID_WIDTH * w + (board_->GRID_WIDTH - 1) * gap;
  double boardH = board_->GRID_HEIGHT * w + (board_->GRID_HEIGHT - 1) * gap;
  // The board's origin is the centre of its first cell.
  board_->x = (480 * s - boardW) / 2 + w / 2;
  board_->y = 150 * s + (560 * s - boardH) / 2 + w / 2;

  readout_ = MvkText::create(440, 60, "", "_Heavitas", 30, 0xFFFFFF);
  readout_->name = "txtSandboxScore";
  readout_->setHAlign(MvkText::CENTER);
  readout_->addGlowFilter(0x1B1340, 1, 4 * s, 4 * s, 100);
  readout_->x = 20 * s, readout_->y = 40 * s;
  addChild(readout_);
  help_ = MvkText::create(440, 40, "Level " + std::to_string(level_) + "   R: again   S: shuffle",
                          "_Station", 18, 0xFFFFFF);
  help_->name = "txtSandboxHelp";
  help_->setHAlign(MvkText::CENTER);
  help_->addGlowFilter(0x1B1340, 1, 3 * s, 3 * s, 100);
  help_->x = 20 * s, help_->y = 730 * s;
  addChild(help_);
  showScore();

  keyListener_ = MvkCore::stage->on(EventType::KeyDown, [this](Event& e) { onKey(e.keyCode); });
  addChild(board_);
}

void SandboxScreen::setCurrentScore(int score) {
  score_ = score;
  showScore();
}

void SandboxScreen::showScore() {
  if (!readout_) return;
  std::string text = std::to_string(score_) + " / " + std::to_string(objective_);
  if (ended_) text += score_ >= objective_ ? "  won" : "  full";
  readout_->setText(text);
}

void SandboxScreen::endGame() {
  if (ended_) return;
  ended_ = true;
  showScore();
  board_->shineAllTiles();
}

void SandboxScreen::onKey(int keyCode) {
  if (keyCode == SDLK_r) {
    MvkCore::switchToScreen(std::make_shared<SandboxScreen>(level_));
  } else if (keyCode == SDLK_s && shuffleReady_ && !ended_) {
    shuffleReady_ = false;
    board_->shuffleAll();
  }
}

void SandboxScreen::dispose() {
  if (keyListener_ && MvkCore::stage) MvkCore::stage->off(keyListener_);
  keyListener_ = 0;
  if (background_) background_->removeFromParent();
  if (board_) board_->dispose();
  if (readout_) readout_->dispose();
  if (help_) help_->dispose();
  removeChildren();
  MvkScreen::dispose();
}
