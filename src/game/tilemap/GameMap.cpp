#include "game/tilemap/GameMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/Assets.h"
#include "game/meta/MissionVO.h"
#include "game/meta/Player.h"
#include "game/tilemap/BoardHost.h"
#include "game/tilemap/BoardKeys.h"
#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/ui/MvkFocus.h"
#include "mavik/utils/MvkU.h"
#include "platform/random/Random.h"
#include "platform/time/FrameClock.h"

namespace {

bool areNeighbours(const Tile& a, const Tile& b) {
  return std::abs(a.i - b.i) + std::abs(a.j - b.j) == 1;
}

// Two values a move could merge: two numbered tiles, or two stars.
bool canMerge(int a, int b) { return (a < 10 && b < 10) || (a == 10 && b == 10); }

constexpr int ORTHOGONAL[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// An explosion's neighbourhood: the column to the right, its own, the one to
// the left; within each the same row, then below, then above.
constexpr int EXPLOSION_REACH[8][2] = {{1, 0},  {1, 1},  {1, -1}, {0, 1},
                                       {0, -1}, {-1, 0}, {-1, 1}, {-1, -1}};

}  // namespace

GameMap::Grid GameMap::tutorialGrid() { return Grid(4, std::vector<int>(4, 1)); }

GameMap::GameMap(bool launchTuto, const MissionVO* mission)
    : GameMap(launchTuto, mission && !launchTuto ? mission->grid() : Grid{}) {}

GameMap::GameMap(bool launchTuto, Grid levelGrid) : isTuto(launchTuto) {
  name = "gameMap";
  Grid codes = launchTuto ? tutorialGrid() : std::move(levelGrid);
  GRID_WIDTH = static_cast<int>(codes.size());
  GRID_HEIGHT = 0;
  for (auto& column : codes) GRID_HEIGHT = std::max(GRID_HEIGHT, static_cast<int>(column.size()));
  for (auto& column : codes) column.resize(GRID_HEIGHT, 0);
  grid_ = std::move(codes);

  for (int i = 0; i < GRID_WIDTH; ++i) {
    for (int j = 0; j < GRID_HEIGHT; ++j) {
      int code = grid_[i][j];
      if (code <= 0) continue;
      auto tile = std::make_shared<Tile>(i, j, ratio());
      tile->scaleX = tile->scaleY = ratio();
      if (code == 2) tile->setValue(10);
      if (code > 2) tile->setValue(code);
      tiles_.push_back(tile);
      byName_[tile->name] = tile;
      addChild(tile);
    }
  }
  buildView();
}

GameMap::~GameMap() {
  FrameClock::main().cancelOwnedBy(this);
  if (auto stage = stageRef_.lock()) {
    stage->off(moveListener_);
    stage->off(releaseListener_);
  }
}

std::shared_ptr<Tile> GameMap::getTileByName(const std::string& cellName) const {
  auto it = byName_.find(cellName);
  return it == byName_.end() ? nullptr : it->second;
}

std::shared_ptr<Tile> GameMap::getTile(int i, int j) const {
  return getTileByName(Tile::cellName(i, j));
}

double GameMap::ratio() const {
  if (GRID_WIDTH <= 0 || GRID_HEIGHT <= 0) return 1;
  return std::min(4.0 / GRID_WIDTH, 4.0 / GRID_HEIGHT);
}

int GameMap::heldValue(const Tile& tile) const {
  if (!tile.isLocked) return tile.value();
  auto it = landing_.find(&tile);
  return it == landing_.end() ? tile.value() : it->second;
}

void GameMap::onAddedToStage() {
  if (disposed_) return;
  listenToTouches();
  if (started_) return;
  started_ = true;
  MvkFocus::addArea(shared_from_this(), std::make_shared<BoardKeys>(
                                            std::static_pointer_cast<GameMap>(shared_from_this())));
  if (isTuto) {
    displayTuto();
    return;
  }
  addTile();
  addTile();
  addTile(-1, -1, -1, true);
}

void GameMap::restoreCells(const Grid& values, int selectedI, int selectedJ) {
  started_ = true;
  for (const auto& t : tiles_) {
    if (t->i < int(values.size()) && t->j < int(values[t->i].size()))
      t->setValueWOScale(values[t->i][t->j]);
    if (t->i == selectedI && t->j == selectedJ && t->value() > 0) {
      selected_ = t;
      t->setSelected(true);
    }
  }
}

// ---- Touches ----------------------------------------------------------------

bool GameMap::owns(const std::shared_ptr<Tile>& tile) const {
  return tile && getTile(tile->i, tile->j) == tile;
}

void GameMap::pressTile(const std::shared_ptr<Tile>& tile, Point at) {
  if (!owns(tile) || tile->value() == 0 || !canClick) return;
  pressed_ = tile;
  pressPoint_ = at;
}

void GameMap::dragTile(const std::shared_ptr<Tile>& neighbour) {
  // A drag that could not make its move (the board busy, the pressed cell
  // emptied since the press) changes nothing, not even the tutorial's step.
  auto source = pressed_;
  if (!source || !canClick || source->value() == 0) return;
  if (!owns(neighbour) || neighbour->value() == 0 || !areNeighbours(*source, *neighbour)) return;
  if (selected_ && selected_ != source) selected_->setSelected(false);
  selected_ = source;
  releaseTile(neighbour);
  if (isTuto) {
    ++tutoStep;
    displayTuto();
  }
}

void GameMap::releaseTile(const std::shared_ptr<Tile>& tile) {
  if (!owns(tile) || tile->value() == 0 || !canClick || !pressed_) return;
  pressed_ = nullptr;
  // A selection whose cell has been emptied since is no selection: no move
  // ever starts from an empty cell.
  if (selected_ && heldValue(*selected_) == 0) clearSelection();
  if (!selected_) {
    selected_ = tile;
    tile->setSelected(true);
  } else if (selected_ == tile) {
    clearSelection();
  } else if (areNeighbours(*selected_, *tile)) {
    auto source = selected_;
    selected_ = nullptr;
    tile->setSelected(false);
    makeMove(source, tile);
  } else {
    selected_->setSelected(false);
    selected_ = tile;
    tile->setSelected(true);
  }
}

void GameMap::clearSelection() {
  if (selected_) selected_->setSelected(false);
  selected_ = nullptr;
}

// ---- Moves --------------------------------------------------------------------

void GameMap::makeMove(const std::shared_ptr<Tile>& source,
                       const std::shared_ptr<Tile>& destination) {
  canClick = false;
  ++slidingMoves_;
  animateMove(source, destination);
  later(MOVE_TIME, [this, source, destination] { resolveMove(source, destination); });
}

void GameMap::resolveMove(const std::shared_ptr<Tile>& source,
                          const std::shared_ptr<Tile>& destination) {
  --slidingMoves_;
  int a = source->value(), b = destination->value();
  source->setSelected(false);
  Point home = cellPosition(source->i, source->j);
  if (a == 10 && b == 10) {
    source->reset(home.x, home.y, 0, 2);
    exploding_ = true;
    explodeTiles(destination);
    return;
  }
  // A star meets only a star; and nothing merges with a cell that is empty.
  bool refused = a == 10 || b == 10 || a == 0 || b == 0;
  if (refused) {
    source->reset(home.x, home.y, a, 0);  // slides back with its value
  } else {
    source->reset(home.x, home.y, 0, 2);  // pops back into its place, empty
    int result = a + b > 10 ? a + b - 10 : a + b;
    destination->setValue(result);
    playSound(Assets::mergeCue(result));
    if (result != 0) addScore(1);
    if (isTuto) {
      displayTuto();
    } else {
      addTile();
      addTile(-1, -1, -1, true);
    }
  }
  checkEndGame();
  runPendingShuffles();
}

bool GameMap::checkEndGame() {
  bool full = std::none_of(tiles_.begin(), tiles_.end(),
                           [this](const auto& t) { return heldValue(*t) == 0; });
  BoardHost* h = host();
  bool reached = h && h->currentScore() >= h->scoreObjective();
  if (full || reached) {
    endGame();
    return true;
  }
  canClick = true;
  return false;
}

void GameMap::endGame() {
  if (BoardHost* h = host()) h->endGame();
}

void GameMap::displayTuto() {
  if (hooks.displayTuto) hooks.displayTuto();
}

// ---- Explosions ------------------------------------------------------------------

void GameMap::explodeTiles(const std::shared_ptr<Tile>& star) {
  playSound("sndExplosion");
  addScore(10);
  star->hideStar();
  playExplosion(*star);
  later(EXPLOSION_REACH_TIME, [this, star] { removeTilesFromExplosion(star); });
  later(EXPLOSION_TIME, [this] { afterExplosion(); });
}

void GameMap::removeTilesFromExplosion(const std::shared_ptr<Tile>& star) {
  for (auto [di, dj] : EXPLOSION_REACH) {
    auto cell = getTile(star->i + di, star->j + dj);
    if (!cell) continue;
    int v = cell->value();
    if (v == 10) {
      if (std::find(explosionQueue_.begin(), explosionQueue_.end(), cell) == explosionQueue_.end())
        explosionQueue_.push_back(cell);
    } else if (v > 0) {
      burstFragments(*cell, *star);
      Point p = cellPosition(cell->i, cell->j);
      cell->reset(p.x, p.y, 0, 2);
    }
  }
  star->setValue(0);
}

void GameMap::afterExplosion() {
  while (!explosionQueue_.empty()) {
    auto next = explosionQueue_.front();
    explosionQueue_.pop_front();
    // Queued stars stay stars (explosions empty only numbered tiles); one
    // that is no longer a star has nothing left to explode.
    if (next->value() == 10) {
      explodeTiles(next);
      return;
    }
  }
  exploding_ = false;
  if (!checkEndGame()) {
    addTile();
    addTile(-1, -1, -1, true);
  }
  runPendingShuffles();
}

// ---- Spawning --------------------------------------------------------------------

void GameMap::addTile(int i, int j, int forcedValue, bool lastTile) {
  if (disposed_) return;
  if (i >= 0) {
    auto cell = getTile(i, j);
    if (!cell) return;
    // The forced value wins over a shuffled one on its way here: the flight
    // finds the cell taken when it lands (landShuffled).
    if (landing_.erase(cell.get())) cell->isLocked = false;
    cell->setValue(forcedValue);
    return;
  }
  spawnTile(lastTile);
}

bool GameMap::hasQualifyingNeighbour(const Tile& tile, bool lastTile) const {
  for (auto [di, dj] : ORTHOGONAL) {
    auto n = getTile(tile.i + di, tile.j + dj);
    if (!n) continue;
    int v = heldValue(*n);
    if (v > 0 && (!lastTile || v != 10)) return true;
  }
  return false;
}

bool GameMap::starPairTest() const {
  for (const auto& t : tiles_) {
    if (heldValue(*t) != 10) continue;
    auto right = getTile(t->i + 1, t->j);
    return right && heldValue(*right) == 10;
  }
  return false;
}

void GameMap::spawnTile(bool lastTile) {
  // A cell still waiting for its shuffled value is taken, not empty.
  std::vector<std::shared_ptr<Tile>> empty;
  for (const auto& t : tiles_)
    if (heldValue(*t) == 0) empty.push_back(t);
  if (empty.empty()) return;
  bool boardEmpty = empty.size() == tiles_.size();

  Random& random = Random::main();
  std::shared_ptr<Tile> spawn;
  for (int draw = 1; !spawn; ++draw) {
    auto cell = empty[random.below(static_cast<int>(empty.size()))];
    if (hasQualifyingNeighbour(*cell, lastTile)) {
      spawn = cell;
      break;
    }
    if (boardEmpty) {
      int ci = random.below(GRID_WIDTH);
      int cj = random.below(GRID_HEIGHT);
      if ((spawn = getTile(ci, cj))) break;
    }
    if (draw >= 100) {
      if (!starPairTest()) {
        displayMsgAndShuffle();
        return;
      }
      lastTile = false;
    }
    if (draw == 200) {
      shuffleAll();
      return;
    }
  }
  spawn->setValue(1 + random.below(9));
}

void GameMap::displayMsgAndShuffle() {
  if (hooks.showDeadlockMessage) hooks.showDeadlockMessage();
  later(DEADLOCK_MESSAGE_TIME, [this] { shuffleAll(); });
}

// ---- Shuffle -----------------------------------------------------------------------

void GameMap::shuffleAll() {
  if (disposed_ || gameEnded) return;
  ++pendingShuffles_;
  runPendingShuffles();
}

void GameMap::runPendingShuffles() {
  if (gameEnded) pendingShuffles_ = 0;
  while (pendingShuffles_ > 0 && isIdle()) {
    --pendingShuffles_;
    runShuffle();
  }
}

std::vector<std::shared_ptr<Tile>> GameMap::drawArrangement(size_t count) {
  Random& random = Random::main();
  std::vector<std::shared_ptr<Tile>> targets;
  while (targets.size() < count) {
    int ci = random.below(GRID_WIDTH);
    int cj = random.below(GRID_HEIGHT);
    auto cell = getTile(ci, cj);
    if (!cell || cell->isLocked) continue;
    cell->isLocked = true;
    targets.push_back(cell);
  }
  return targets;
}

void GameMap::runShuffle() {
  // No move may start from a cell the shuffle empties.
  clearSelection();
  pressed_ = nullptr;

  std::vector<int> values;
  std::vector<std::shared_ptr<Tile>> sources;
  Point centre = shuffleCentre();
  for (const auto& t : tiles_) {
    if (t->value() <= 0) continue;
    values.push_back(t->value());
    sources.push_back(t);
    t->setValue(0);
  }
  for (const auto& t : tiles_) t->isLocked = false;

  std::vector<std::shared_ptr<Tile>> targets;
  for (int attempt = 1;; ++attempt) {
    targets = drawArrangement(values.size());
    bool mergeable = false;
    for (size_t k = 0; k < targets.size() && !mergeable; ++k)
      for (size_t m = k + 1; m < targets.size() && !mergeable; ++m)
        mergeable = areNeighbours(*targets[k], *targets[m]) && canMerge(values[k], values[m]);
    // With no acceptable arrangement at all (fewer than two values, or one
    // star and one numbered tile) the last one drawn is kept.
    if (mergeable || attempt == SHUFFLE_ATTEMPTS) break;
    for (const auto& t : targets) t->isLocked = false;
  }

  Random& random = Random::main();
  for (size_t k = 0; k < targets.size(); ++k) {
    auto target = targets[k];
    int value = values[k];
    landing_[target.get()] = value;
    ++flyingValues_;
    double delay = random.range(0, SHUFFLE_LANDING_SPREAD);
    size_t index = std::find(tiles_.begin(), tiles_.end(), sources[k]) - tiles_.begin();
    flyCopy(index, sources[k], target, value, delay, centre);
    double flight = SHUFFLE_FIRST_LANDING + delay;
    later(flight, [this, target, value] { landShuffled(target, value); });
  }
  later(SHUFFLE_BUTTON_TIME, [this] {
    if (BoardHost* h = host()) h->enableShuffleButton();
  });
}

void GameMap::landShuffled(const std::shared_ptr<Tile>& target, int value) {
  bool forcedMeanwhile = landing_.erase(target.get()) == 0;
  target->isLocked = false;
  if (auto it = copies_.find(target.get()); it != copies_.end()) {
    it->second->dispose();
    it->second->removeFromParent();
    copies_.erase(it);
  }
  std::shared_ptr<Tile> cell = target;
  if (forcedMeanwhile) {
    // The nearest cell that is free and awaits no value; with none the value is lost.
    cell = nullptr;
    double best = 0;
    for (const auto& t : tiles_) {
      if (heldValue(*t) != 0) continue;
      double d = std::hypot(t->i - target->i, t->j - target->j);
      if (!cell || d < best) cell = t, best = d;
    }
  }
  if (cell) cell->setValueWOScale(value);
  --flyingValues_;
  runPendingShuffles();
}

void GameMap::setChildrenTouchable(bool on) {
  // Switching on restores the cells only: the effects (flying copies, bursts)
  // never take touches.
  for (const auto& child : children())
    if (!on || dynamic_cast<Tile*>(child.get())) child->mouseEnabled = child->mouseChildren = on;
}

// ---- Host and clock ------------------------------------------------------------------

void GameMap::later(double delay, std::function<void()> step) {
  FrameClock::main().later(delay, std::move(step), this, weak_from_this());
}

BoardHost* GameMap::host() const { return dynamic_cast<BoardHost*>(MvkCore::currentScreen.get()); }

void GameMap::addScore(int points) {
  if (BoardHost* h = host())
    h->setCurrentScore(MvkU::addClamped(h->currentScore(), points, 0, Player::MAX_SCORE));
}

void GameMap::playSound(const std::string& cue) {
  if (hooks.playSound)
    hooks.playSound(cue);
  else
    Assets::sfxGroup().play(cue);
}

void GameMap::dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (auto done = hooks.disposeTuto) done();
  cancelDeferred();
  for (const auto& t : tiles_) {
    t->cancelDeferred();
    t->isLocked = false;
  }
  explosionQueue_.clear();
  landing_.clear();
  slidingMoves_ = flyingValues_ = pendingShuffles_ = 0;
  exploding_ = false;
  canClick = false;
  pressed_ = selected_ = nullptr;
  tracking_ = false;
  if (auto stage = stageRef_.lock()) {
    stage->off(moveListener_);
    stage->off(releaseListener_);
  }
  moveListener_ = releaseListener_ = 0;
  for (auto& [target, copy] : copies_) copy->cancelDeferred();
  copies_.clear();
}
