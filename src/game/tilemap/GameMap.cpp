/*
 * Puts the rules of BoardRules on the stage, with one Tile standing for each cell. Touches and
 * keys reach pressTile, dragTile and releaseTile, which pass the cell on to the rules; the rules
 * answer through virtual steps that move, reset and fly the tiles. Being added to the stage starts
 * play, unless the cells were restored before. Score and game end go to the current screen when it
 * is a BoardHost, and dispose stops the rules and the listeners.
 */
#include "game/tilemap/GameMap.h"

#include <algorithm>

#include "game/Assets.h"
#include "game/meta/MissionVO.h"
#include "game/tilemap/BoardHost.h"
#include "game/tilemap/BoardKeys.h"
#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/ui/MvkFocus.h"
#include "platform/time/FrameClock.h"

// The tutorial, or a null mission, passes an empty grid: the rules replace it for the tutorial,
// and otherwise the board has no cells.
GameMap::GameMap(bool launchTuto, const MissionVO* mission)
    : GameMap(launchTuto, mission && !launchTuto ? mission->grid() : Grid{}) {}

GameMap::GameMap(bool launchTuto, Grid levelGrid)
    : BoardRules(launchTuto, std::move(levelGrid), FrameClock::main()) {
  name = "gameMap";
  // Called in this constructor's body because only here does the virtual makeCell reach GameMap's
  // version; the view is built once the tiles exist.
  makeCells();
  buildView();
}

GameMap::~GameMap() {
  // Drops the calls made through GameMap's own later, which name this object as their owner.
  FrameClock::main().cancelOwnedBy(this);
  if (auto stage = stageRef_.lock()) {
    stage->off(moveListener_);
    stage->off(releaseListener_);
  }
}

Cell& GameMap::makeCell(int i, int j) {
  auto tile = std::make_shared<Tile>(i, j, ratio());
  tile->scaleX = tile->scaleY = ratio();
  // tiles_ shares ownership of the tile, while the rules keep only a raw pointer to it, so a tile
  // must stay listed as long as the board plays.
  tiles_.push_back(tile);
  byName_[tile->name] = tile;
  addChild(tile);
  return *tile;
}

std::shared_ptr<Tile> GameMap::getTileByName(const std::string& cellName) const {
  auto it = byName_.find(cellName);
  return it == byName_.end() ? nullptr : it->second;
}

std::shared_ptr<Tile> GameMap::getTile(int i, int j) const { return tileOf(cellAt(i, j)); }

double GameMap::ratio() const {
  if (GRID_WIDTH <= 0 || GRID_HEIGHT <= 0) return 1;
  // A 4 × 4 board gives 1 and a 5 × 4 one gives 0.8, so the longer side decides the size of the
  // tiles.
  return std::min(4.0 / GRID_WIDTH, 4.0 / GRID_HEIGHT);
}

void GameMap::onAddedToStage() {
  if (disposed_) return;
  listenToTouches();
  // One focus stop, also for a board made again at a new size (its cells
  // restored, so started before it is attached).
  if (!focusStop_) {
    focusStop_ = true;
    MvkFocus::addArea(
        shared_from_this(),
        std::make_shared<BoardKeys>(std::static_pointer_cast<GameMap>(shared_from_this())));
  }
  // A board attached again, or restored before its first attachment, keeps its tiles and does not
  // start over.
  if (started()) return;
  startPlay();
}

// ---- Touches ----------------------------------------------------------------

bool GameMap::owns(const std::shared_ptr<Tile>& tile) const {
  // Compares the tile itself and not just its place, so null or a tile of another board is
  // refused.
  return tile && getTile(tile->i, tile->j) == tile;
}

void GameMap::pressTile(const std::shared_ptr<Tile>& tile, Point at) {
  // The press point changes only when the rules accept the press.
  if (owns(tile) && pressCell(*tile)) pressPoint_ = at;
}

void GameMap::dragTile(const std::shared_ptr<Tile>& neighbour) {
  if (neighbour) dragCell(*neighbour);
}

void GameMap::releaseTile(const std::shared_ptr<Tile>& tile) {
  if (tile) releaseCell(*tile);
}

// ---- The rules' steps, shown ----------------------------------------------------

void GameMap::showMove(Cell& source, Cell& destination) {
  animateMove(tileOf(&source), tileOf(&destination));
}

void GameMap::resetCell(Cell& cell, int value, int look) {
  Point home = cellPosition(cell.i, cell.j);
  tileOf(&cell)->reset(home.x, home.y, value, look);
}

void GameMap::showShuffleFlight(size_t index, Cell& from, Cell& to, int value, double delay) {
  flyCopy(index, tileOf(&from), tileOf(&to), value, delay, shuffleCentre_);
}

void GameMap::showLanding(Cell& target) {
  // Copies are filed under the cell they fly to; a landing without one changes nothing on screen.
  if (auto it = copies_.find(&target); it != copies_.end()) {
    it->second->dispose();
    it->second->removeFromParent();
    copies_.erase(it);
  }
}

void GameMap::setChildrenTouchable(bool on) {
  // Switching on restores the cells only: the effects (flying copies, bursts)
  // never take touches.
  for (const auto& child : children())
    if (!on || dynamic_cast<Tile*>(child.get())) child->mouseEnabled = child->mouseChildren = on;
}

// ---- Host and clock ------------------------------------------------------------------

void GameMap::later(double delay, std::function<void()> step) {
  // The weak pointer is the guard: a step does not run once the board is gone.
  FrameClock::main().later(delay, std::move(step), this, weak_from_this());
}

BoardHost* GameMap::host() const { return dynamic_cast<BoardHost*>(MvkCore::currentScreen.get()); }

void GameMap::playSound(const std::string& cue) {
  // A hook replaces the game's sound group rather than adding to it.
  if (hooks.playSound)
    hooks.playSound(cue);
  else
    Assets::sfxGroup().play(cue);
}

void GameMap::dispose() {
  if (disposed_) return;
  disposed_ = true;
  // The hook is copied first, so the function being run survives even if the call clears the hook.
  if (auto done = hooks.disposeTuto) done();
  cancelDeferred();
  stopRules();
  for (const auto& t : tiles_) t->cancelDeferred();
  tracking_ = false;
  if (auto stage = stageRef_.lock()) {
    stage->off(moveListener_);
    stage->off(releaseListener_);
  }
  // Zeroed so that the destructor does not pass the old listener numbers to the stage again.
  moveListener_ = releaseListener_ = 0;
  for (auto& [target, copy] : copies_) copy->cancelDeferred();
  copies_.clear();
}
