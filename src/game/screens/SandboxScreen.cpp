/*
 * Runs one level on a bare board, with a score readout and a help line, played by hand or by a
 * bot. initialize() builds the level, background, board and texts, and the board reports back
 * through setCurrentScore() and endGame(), which refresh the readout. With a player set, update()
 * waits for the board to rest, then playBotMove() plays a move through the same press and drag a
 * finger makes. Keys replace the whole screen with a new one instead of resetting this one.
 */
#include "game/screens/SandboxScreen.h"

#include <SDL.h>

#include <algorithm>

#include "game/ArtCatalogue.h"
#include "game/Registry.h"
#include "game/meta/MissionVO.h"
#include "game/playtest/Bot.h"
#include "game/tilemap/GameMap.h"
#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkText.h"
#include "mavik/utils/MvkArt.h"
#include "platform/display/Stage.h"
#include "platform/random/Random.h"
#include "platform/time/FrameClock.h"

SandboxScreen::SandboxScreen(int level) : level_(level) { name = "sandboxScreen"; }

// The bot is made from botName_, since the argument has been moved from by then; this needs
// botName_ declared ahead of player_. One seed serves both the bot and the board.
SandboxScreen::SandboxScreen(int level, uint64_t seed, std::string bot)
    : level_(level), seed_(seed), botName_(std::move(bot)), player_(Bot::make(botName_, seed)) {
  name = "sandboxScreen";
}

SandboxScreen::~SandboxScreen() = default;

uint64_t SandboxScreen::newSeed() {
  // Within what --seed takes, so the seed shown can be given back.
  return static_cast<uint64_t>(Random::main().next() * 0x1.0p53);
}

void SandboxScreen::setPlayer(std::unique_ptr<Bot> player) { player_ = std::move(player); }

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
  // The larger ratio fills both directions: a 480x800 picture on a 960x640 screen gives 2 and 0.8,
  // so 2 is used and the height overflows.
  double cover = std::max(d.screenWidth / double(background_->bitmap->width()),
                          d.screenHeight / double(background_->bitmap->height()));
  background_->scaleX = background_->scaleY = cover;
  if (auto root = MvkCore::stage->getChildByName("MvkCore")) root->addChildAt(background_, 0);

  board_ = std::make_shared<GameMap>(false, &mission);
  if (seed_) board_->seedOwnRandom(*seed_);
  objective_ = MissionVO::objective(&mission, board_->GRID_WIDTH, board_->GRID_HEIGHT);
  // Gaps lie only between cells: at scale 1, seven columns of 60 take 7 * 60 + 6 * 2 = 432, so x
  // is 24 + 30 = 54.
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
  std::string who = botName_.empty() ? "" : "   " + botName_ + " bot";
  help_ = MvkText::create(440, 60,
                          "Level " + std::to_string(level_) +
                              (seed_ ? "   seed " + std::to_string(*seed_) : "") + who +
                              "\nR: again   N: new game   S: shuffle",
                          "_Station", 18, 0xFFFFFF);
  help_->name = "txtSandboxHelp";
  help_->setHAlign(MvkText::CENTER);
  help_->addGlowFilter(0x1B1340, 1, 3 * s, 3 * s, 100);
  help_->x = 20 * s, help_->y = 718 * s;
  addChild(help_);
  showScore();

  // The handler captures this, so dispose() has to take it off the stage.
  keyListener_ = MvkCore::stage->on(EventType::KeyDown, [this](Event& e) { onKey(e.keyCode); });
  addChild(board_);
}

void SandboxScreen::setCurrentScore(int score) {
  score_ = score;
  showScore();
}

void SandboxScreen::showScore() {
  // A score can be set before initialize() has made the readout; it is kept in score_ and shown
  // later.
  if (!readout_) return;
  std::string text = std::to_string(score_) + " / " + std::to_string(objective_);
  if (ended_) text += score_ >= objective_ ? "  won" : "  full";
  if (stuck_ && !ended_) text += "  stuck";
  readout_->setText(text);
}

void SandboxScreen::endGame() {
  if (ended_) return;
  ended_ = true;
  board_->gameEnded = true;  // as on the game screen: a shuffle due after the end does not run
  showScore();
  board_->shineAllTiles();
}

void SandboxScreen::update() {
  MvkScreen::update();
  if (!player_ || ended_ || stuck_ || !board_) return;
  bool atRest = board_->canClick && board_->isIdle() && !board_->hasWaitingSteps();
  double now = FrameClock::main().now();
  // Any movement cancels the count, so BOT_PAUSE measures unbroken rest; -1 means no rest is being
  // timed.
  if (!atRest) {
    restSince_ = -1;
    return;
  }
  if (restSince_ < 0) restSince_ = now;
  if (now - restSince_ >= BOT_PAUSE) playBotMove();
}

void SandboxScreen::playBotMove() {
  restSince_ = -1;
  BoardState state = BoardState::of(*board_, score_, objective_);
  // Being stuck stops update() from asking for further moves, without ending the game.
  if (!state.hasLegalMove()) {
    stuck_ = true;
    showScore();
    return;
  }
  Move m = player_->choose(state);
  // A drag, as a finger makes it.
  board_->pressTile(board_->getTile(m.i, m.j));
  board_->dragTile(board_->getTile(m.toI, m.toJ));
}

void SandboxScreen::onKey(int keyCode) {
  if (keyCode == SDLK_r && !seed_) {
    MvkCore::switchToScreen(std::make_shared<SandboxScreen>(level_));
  } else if (keyCode == SDLK_r || keyCode == SDLK_n) {
    // Reading *seed_ is sound here, as R without a seed took the branch above. N on an unseeded
    // screen leads to a seeded one.
    uint64_t seed = keyCode == SDLK_r ? *seed_ : newSeed();
    MvkCore::switchToScreen(std::make_shared<SandboxScreen>(level_, seed, botName_));
  } else if (keyCode == SDLK_s && shuffleReady_ && !ended_) {
    shuffleReady_ = false;
    board_->shuffleAll();
  }
}

void SandboxScreen::dispose() {
  if (keyListener_ && MvkCore::stage) MvkCore::stage->off(keyListener_);
  keyListener_ = 0;
  // The background hangs from the root node, so removeChildren() would leave it behind.
  if (background_) background_->removeFromParent();
  if (board_) board_->dispose();
  if (readout_) readout_->dispose();
  if (help_) help_->dispose();
  removeChildren();
  MvkScreen::dispose();
}
