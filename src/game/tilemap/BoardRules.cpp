/*
 * Runs the rules of a board on which numbers merge, tens explode, and new tiles or a shuffle
 * follow. A press and a release or drag lead to makeMove, and once the slide is over resolveMove
 * refuses, merges or starts a chain of explosions; both ways end in checkEndGame, reportMove and
 * any shuffle still waiting. The steps in between are delayed calls on the frame clock, and
 * canClick stays false from the start of a move until checkEndGame finds that play goes on. Cells
 * are addressed by index, and landing_ holds the shuffled values still in flight. makeCells must
 * run before play starts or is restored.
 */
#include "game/tilemap/BoardRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/Assets.h"
#include "game/meta/Player.h"
#include "game/tilemap/BoardHost.h"
#include "mavik/utils/MvkU.h"
#include "platform/random/Random.h"
#include "platform/time/FrameClock.h"

namespace {

// True for a distance of exactly one step: (2,3) and (2,4) give 0 + 1 = 1, while the diagonal
// (2,3) and (3,4) gives 2 and a cell with itself 0.
bool areNeighbours(const Cell& a, const Cell& b) {
  return std::abs(a.i - b.i) + std::abs(a.j - b.j) == 1;
}

constexpr int ORTHOGONAL[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// An explosion's neighbourhood: the column to the right, its own, the one to
// the left; within each the same row, then below, then above.
constexpr int EXPLOSION_REACH[8][2] = {{1, 0},  {1, 1},  {1, -1}, {0, 1},
                                       {0, -1}, {-1, 0}, {-1, 1}, {-1, -1}};

}  // namespace

// Code 1 makes a cell without a tile, so this is a 4 by 4 board with no holes and nothing on it.
BoardRules::Grid BoardRules::tutorialGrid() { return Grid(4, std::vector<int>(4, 1)); }

// The grid is indexed by column, then row. Shorter columns are padded with 0, which means a hole:
// columns of 3 and 5 codes give a height of 5, the first ending in two holes. A tutorial ignores
// levelGrid.
BoardRules::BoardRules(bool launchTuto, Grid levelGrid, FrameClock& clock)
    : isTuto(launchTuto), clock_(&clock), random_(&Random::main()) {
  Grid codes = launchTuto ? tutorialGrid() : std::move(levelGrid);
  GRID_WIDTH = static_cast<int>(codes.size());
  GRID_HEIGHT = 0;
  for (auto& column : codes) GRID_HEIGHT = std::max(GRID_HEIGHT, static_cast<int>(column.size()));
  for (auto& column : codes) column.resize(GRID_HEIGHT, 0);
  grid_ = std::move(codes);
  at_.assign(static_cast<size_t>(GRID_WIDTH) * GRID_HEIGHT, nullptr);
}

// Waiting steps capture this, so none may outlive the board.
BoardRules::~BoardRules() { clock_->cancelOwnedBy(this); }

// Turns codes into cells: 0 or less is a hole, 1 a plain cell, 2 a star (value 10), and a higher
// code is the value itself, so 5 gives a 5.
void BoardRules::makeCells() {
  for (int i = 0; i < GRID_WIDTH; ++i) {
    for (int j = 0; j < GRID_HEIGHT; ++j) {
      int code = grid_[i][j];
      if (code <= 0) continue;
      Cell& cell = makeCell(i, j);
      // The index must stay the cell's position in cells_: landing_ and the delayed steps find the
      // cell by it.
      cell.index = static_cast<int>(cells_.size());
      cells_.push_back(&cell);
      // Stored column by column: with a height of 5, cell (2,3) is at 2 * 5 + 3 = 13. Holes keep
      // their null.
      at_[i * GRID_HEIGHT + j] = &cell;
      if (code == 2) cell.setValue(10);
      if (code > 2) cell.setValue(code);
    }
  }
  landing_.assign(cells_.size(), 0);
}

// From here on the board draws from its own generator, so the same seed and the same play give the
// same tiles, whatever else uses the main one.
void BoardRules::seedOwnRandom(uint64_t seed) {
  ownRandom_ = std::make_unique<Random>(seed);
  random_ = ownRandom_.get();
}

// Copies the generator's state: the board continues the same sequence without advancing the
// source.
void BoardRules::drawFrom(const Random& source) {
  if (ownRandom_)
    *ownRandom_ = source;
  else
    ownRandom_ = std::make_unique<Random>(source);
  random_ = ownRandom_.get();
}

// The value a cell must be counted with: a cell that shows 0 while a shuffled 7 is flying to it
// counts as 7, so nothing else is placed there. The index check keeps a cell that is not in cells_
// from reading another cell's entry.
int BoardRules::heldValue(const Cell& cell) const {
  if (!cell.isLocked) return cell.value();
  int k = cell.index;
  bool ours = k >= 0 && k < static_cast<int>(cells_.size()) && cells_[k] == &cell;
  return ours && landing_[k] != 0 ? landing_[k] : cell.value();
}

// Runs once, and not at all after restoreCells. The first tile may land anywhere on an empty
// board; the third asks for a numbered neighbour, so that the opening offers tiles side by side.
void BoardRules::startPlay() {
  if (started_) return;
  started_ = true;
  if (isTuto) {
    displayTuto();
    return;
  }
  addTile();
  addTile();
  addTile(-1, -1, -1, true);
}

// Sets started_ so that a later startPlay adds no tiles. A cell beyond the given grid, or a value
// outside 1 to 10, becomes empty, and an empty cell is not selected again.
void BoardRules::restoreCells(const Grid& values, int selectedI, int selectedJ) {
  started_ = true;
  for (Cell* t : cells_) {
    // Every value as it stood, empty cells included: a star of the level's
    // map that has exploded since stays gone.
    int v = t->i < int(values.size()) && t->j < int(values[t->i].size()) ? values[t->i][t->j] : 0;
    if (v > 0 && v <= 10)
      t->setValueWOScale(v);
    else
      t->setValue(0);
    if (t->i == selectedI && t->j == selectedJ && t->value() > 0) {
      selected_ = t;
      t->setSelected(true);
    }
  }
}

// ---- Touches ----------------------------------------------------------------

bool BoardRules::pressCell(Cell& cell) {
  if (!owns(cell) || cell.value() == 0 || !canClick) return false;
  pressed_ = &cell;
  return true;
}

// Performs the drag as a release on the neighbour with the pressed cell selected, which leads
// releaseCell to its move branch. pressed_ must still be set at that call, as releaseCell does
// nothing without it.
void BoardRules::dragCell(Cell& neighbour) {
  // A drag that could not make its move (the board busy, the pressed cell
  // emptied since the press) changes nothing, not even the tutorial's step.
  Cell* source = pressed_;
  if (!source || !canClick || source->value() == 0) return;
  if (!owns(neighbour) || neighbour.value() == 0 || !areNeighbours(*source, neighbour)) return;
  if (selected_ && selected_ != source) selected_->setSelected(false);
  selected_ = source;
  releaseCell(neighbour);
  if (isTuto) {
    ++tutoStep;
    displayTuto();
  }
}

// With nothing selected the cell becomes the selection; the selected cell itself is deselected; a
// neighbour of the selection receives the move; a cell further off takes the selection over.
void BoardRules::releaseCell(Cell& cell) {
  if (!owns(cell) || cell.value() == 0 || !canClick || !pressed_) return;
  // The press is used up here, so lifting the finger after a drag has made its move does nothing
  // more.
  pressed_ = nullptr;
  // A selection whose cell has been emptied since is no selection: no move
  // ever starts from an empty cell.
  if (selected_ && heldValue(*selected_) == 0) clearSelection();
  if (!selected_) {
    selected_ = &cell;
    cell.setSelected(true);
  } else if (selected_ == &cell) {
    clearSelection();
  } else if (areNeighbours(*selected_, cell)) {
    Cell* source = selected_;
    selected_ = nullptr;
    cell.setSelected(false);
    makeMove(*source, cell);
  } else {
    selected_->setSelected(false);
    selected_ = &cell;
    cell.setSelected(true);
  }
}

void BoardRules::clearSelection() {
  if (selected_) selected_->setSelected(false);
  selected_ = nullptr;
}

// ---- Moves --------------------------------------------------------------------

void BoardRules::makeMove(Cell& source, Cell& destination) {
  // Blocks touches until checkEndGame allows them again.
  canClick = false;
  // Counted before the rules look at the move, so a refused one counts too.
  moves = std::min(moves + 1, Player::MAX_MOVES);
  ++slidingMoves_;
  showMove(source, destination);
  // Cells by index: a step this small is kept without an allocation.
  later(MOVE_TIME,
        [this, s = source.index, d = destination.index] { resolveMove(*cells_[s], *cells_[d]); });
}

// Reads both values after the slide, since either may have changed meanwhile. An exploding move
// returns early and leaves the end check, the new tiles and the report to afterExplosion.
void BoardRules::resolveMove(Cell& source, Cell& destination) {
  --slidingMoves_;
  int a = source.value(), b = destination.value();
  source.setSelected(false);
  inMove_ = true;
  outcome_ = MoveOutcome{};
  outcome_.a = a, outcome_.b = b;
  if (!takesMove(a, b)) {
    resetCell(source, a, 0);  // slides back with its value
    refuseMove(source, destination);
  } else if (a == 10) {
    resetCell(source, 0, 2);
    exploding_ = true;
    explodeTiles(destination);
    return;
  } else {
    resetCell(source, 0, 2);  // pops back into its place, empty
    // Above 10 the sum wraps: 7 + 6 = 13 leaves 3, while 4 + 6 stays 10 and makes a star.
    int result = a + b > 10 ? a + b - 10 : a + b;
    destination.setValue(result);
    outcome_.result = destination.value();
    playSound(Assets::mergeCue(result));
    if (result != 0) addScore(1);
    if (isTuto) {
      displayTuto();
    } else {
      addTile();
      addTile(-1, -1, -1, true);
    }
  }
  // Checked after the new tiles, so a board they have just filled ends the game.
  checkEndGame();
  reportMove();
  runPendingShuffles();
}

// Clears the outcome afterwards, so a deadlock found outside a move is reported without the last
// move's numbers.
void BoardRules::reportMove() {
  inMove_ = false;
  if (hooks.moveDone) hooks.moveDone(outcome_);
  outcome_ = MoveOutcome{};
}

// Ends the game when no cell is free, counting values still in flight, or when the score reaches
// the objective; without a host only the first applies. Touches are allowed again only if play
// goes on.
bool BoardRules::checkEndGame() {
  bool full = std::none_of(cells_.begin(), cells_.end(),
                           [this](const Cell* t) { return heldValue(*t) == 0; });
  BoardHost* h = host();
  bool reached = h && h->currentScore() >= h->scoreObjective();
  if (full || reached) {
    endGame();
    return true;
  }
  canClick = true;
  return false;
}

void BoardRules::endGame() {
  if (BoardHost* h = host()) h->endGame();
}

void BoardRules::displayTuto() {
  if (hooks.displayTuto) hooks.displayTuto();
}

// ---- Explosions ------------------------------------------------------------------

void BoardRules::explodeTiles(Cell& star) {
  ++outcome_.stars;
  playSound("sndExplosion");
  addScore(10);
  star.hideStar();
  showExplosion(star);
  later(EXPLOSION_REACH_TIME, [this, s = star.index] { removeTilesFromExplosion(*cells_[s]); });
  later(EXPLOSION_TIME, [this] { afterExplosion(); });
}

// Clears the numbered tiles among the eight cells around the star. Stars there are queued instead,
// each once, and explode in turn in the order of EXPLOSION_REACH.
void BoardRules::removeTilesFromExplosion(Cell& star) {
  for (auto [di, dj] : EXPLOSION_REACH) {
    Cell* cell = cellAt(star.i + di, star.j + dj);
    if (!cell) continue;
    int v = cell->value();
    if (v == 10) {
      if (std::find(explosionQueue_.begin(), explosionQueue_.end(), cell) == explosionQueue_.end())
        explosionQueue_.push_back(cell);
    } else if (v > 0) {
      showFragments(*cell, star);
      resetCell(*cell, 0, 2);
      ++outcome_.cleared;
    }
  }
  // Emptied before the next star explodes; a star left here would be queued again by its neighbour
  // and the chain would not end.
  star.setValue(0);
}

void BoardRules::afterExplosion() {
  while (!explosionQueue_.empty()) {
    Cell* next = explosionQueue_.front();
    explosionQueue_.pop_front();
    // Queued stars stay stars (explosions empty only numbered tiles); one
    // that is no longer a star has nothing left to explode.
    if (next->value() == 10) {
      explodeTiles(*next);
      return;
    }
  }
  // The chain is over. The end is checked before the new tiles, so an objective reached by the
  // explosions' points ends the game without adding more.
  exploding_ = false;
  if (!checkEndGame()) {
    addTile();
    addTile(-1, -1, -1, true);
  }
  reportMove();
  runPendingShuffles();
}

// ---- Spawning --------------------------------------------------------------------

void BoardRules::addTile(int i, int j, int forcedValue, bool lastTile) {
  if (stopped_) return;
  if (i >= 0) {
    Cell* cell = cellAt(i, j);
    if (!cell) return;
    // The forced value wins over a shuffled one on its way here: the flight
    // finds the cell taken when it lands (landShuffled).
    if (landing_[cell->index] != 0) {
      landing_[cell->index] = 0;
      cell->isLocked = false;
    }
    cell->setValue(forcedValue);
    return;
  }
  spawnTile(lastTile);
}

// For the last tile of a turn a star does not count as a neighbour: only a value from 1 to 9 does.
// Values in flight count as if landed.
bool BoardRules::hasQualifyingNeighbour(const Cell& cell, bool lastTile) const {
  for (auto [di, dj] : ORTHOGONAL) {
    Cell* n = cellAt(cell.i + di, cell.j + dj);
    if (!n) continue;
    int v = heldValue(*n);
    if (v > 0 && (!lastTile || v != 10)) return true;
  }
  return false;
}

bool BoardRules::starPairTest() const {
  for (const Cell* t : cells_) {
    if (heldValue(*t) != 10) continue;
    Cell* right = cellAt(t->i + 1, t->j);
    return right && heldValue(*right) == 10;
  }
  return false;
}

// Draws random empty cells until one has a suitable neighbour; a full board gets nothing. The
// limits count draws rather than test each cell: if 1 empty cell in 10 qualifies, 100 misses in a
// row come about 3 times in 100,000.
void BoardRules::spawnTile(bool lastTile) {
  // A cell still waiting for its shuffled value is taken, not empty.
  std::vector<Cell*>& empty = scratchCells_;
  empty.clear();
  for (Cell* t : cells_)
    if (heldValue(*t) == 0) empty.push_back(t);
  if (empty.empty()) return;
  bool boardEmpty = empty.size() == cells_.size();

  Random& random = *random_;
  Cell* spawn = nullptr;
  for (int draw = 1; !spawn; ++draw) {
    Cell* cell = empty[random.below(static_cast<int>(empty.size()))];
    if (hasQualifyingNeighbour(*cell, lastTile)) {
      spawn = cell;
      break;
    }
    // No cell has a neighbour on an empty board, so any existing cell will do; a hole means
    // another draw.
    if (boardEmpty) {
      int ci = random.below(GRID_WIDTH);
      int cj = random.below(GRID_HEIGHT);
      if ((spawn = cellAt(ci, cj))) break;
    }
    // After 100 failed draws the board counts as stuck, unless starPairTest holds: then stars
    // count as neighbours too for up to 100 more draws, after which the board shuffles without the
    // message.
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
  // Gives 1 to 9; a spawned tile is not a star.
  spawn->setValue(1 + random.below(9));
}

// Touches are not blocked here, so a move may be under way when the shuffle comes due; shuffleAll
// then keeps it waiting.
void BoardRules::displayMsgAndShuffle() {
  if (hooks.showDeadlockMessage) hooks.showDeadlockMessage();
  // Within a move it is part of what the move came to; else it is told alone.
  outcome_.deadlock = true;
  if (!inMove_) reportMove();
  later(DEADLOCK_MESSAGE_TIME, [this] { shuffleAll(); });
}

// ---- Shuffle -----------------------------------------------------------------------

void BoardRules::shuffleAll() {
  if (stopped_ || gameEnded) return;
  ++pendingShuffles_;
  runPendingShuffles();
}

// Called wherever the board may have come to rest: after a move, after a chain and after each
// landing. Once the game has ended, waiting shuffles are dropped.
void BoardRules::runPendingShuffles() {
  if (gameEnded) pendingShuffles_ = 0;
  while (pendingShuffles_ > 0 && isIdle()) {
    --pendingShuffles_;
    runShuffle();
  }
}

// Picks count different cells at random; the lock marks a cell as taken, and holes and taken cells
// are drawn again. At least count unlocked cells must exist, or the loop would not end.
void BoardRules::drawArrangement(size_t count) {
  Random& random = *random_;
  targets_.clear();
  while (targets_.size() < count) {
    int ci = random.below(GRID_WIDTH);
    int cj = random.below(GRID_HEIGHT);
    Cell* cell = cellAt(ci, cj);
    if (!cell || cell->isLocked) continue;
    cell->isLocked = true;
    targets_.push_back(cell);
  }
}

// Lifts all values off the board, then draws places until two neighbours could merge or the
// attempts run out. values_, sources_ and targets_ run in parallel: entry k is one tile, where it
// came from and where it goes.
void BoardRules::runShuffle() {
  ++shuffles;
  // No move may start from a cell the shuffle empties.
  clearSelection();
  pressed_ = nullptr;

  values_.clear();
  sources_.clear();
  prepareShuffle();
  for (Cell* t : cells_) {
    if (t->value() <= 0) continue;
    values_.push_back(t->value());
    sources_.push_back(t);
    t->setValue(0);
  }
  // Every cell has to be free for drawArrangement, which passes over locked ones.
  for (Cell* t : cells_) t->isLocked = false;

  for (int attempt = 1;; ++attempt) {
    drawArrangement(values_.size());
    bool mergeable = false;
    for (size_t k = 0; k < targets_.size() && !mergeable; ++k)
      for (size_t m = k + 1; m < targets_.size() && !mergeable; ++m)
        mergeable = areNeighbours(*targets_[k], *targets_[m]) && takesMove(values_[k], values_[m]);
    // With no acceptable arrangement at all (fewer than two values, or one
    // star and one numbered tile) the last one drawn is kept.
    if (mergeable || attempt == SHUFFLE_ATTEMPTS) break;
    // A rejected arrangement gives its cells back; the accepted one stays locked until its values
    // land.
    for (Cell* t : targets_) t->isLocked = false;
  }

  Random& random = *random_;
  for (size_t k = 0; k < targets_.size(); ++k) {
    Cell* target = targets_[k];
    int value = values_[k];
    // Reserves the cell: it still shows 0, but heldValue now reports the coming value.
    landing_[target->index] = value;
    ++flyingValues_;
    // Drawn from the same generator as the tiles, so one draw more or less here changes what a
    // seeded board spawns next.
    double delay = random.range(0, SHUFFLE_LANDING_SPREAD);
    showShuffleFlight(static_cast<size_t>(sources_[k]->index), *sources_[k], *target, value, delay);
    double flight = SHUFFLE_FIRST_LANDING + delay;
    later(flight, [this, t = target->index, value] { landShuffled(*cells_[t], value); });
  }
  later(SHUFFLE_BUTTON_TIME, [this] {
    if (BoardHost* h = host()) h->enableShuffleButton();
  });
}

void BoardRules::landShuffled(Cell& target, int value) {
  // Values in flight are above 0, so a 0 here means that addTile has forced a value into this cell
  // since the shuffle began.
  bool forcedMeanwhile = landing_[target.index] == 0;
  landing_[target.index] = 0;
  target.isLocked = false;
  showLanding(target);
  Cell* cell = &target;
  if (forcedMeanwhile) {
    // The nearest cell that is free and awaits no value; with none the value is lost.
    cell = nullptr;
    double best = 0;
    for (Cell* t : cells_) {
      if (heldValue(*t) != 0) continue;
      double d = std::hypot(t->i - target.i, t->j - target.j);
      // On equal distances the first cell found stays. From (2,2), a free (3,3) at about 1.41
      // beats (2,4) at 2.
      if (!cell || d < best) cell = t, best = d;
    }
  }
  if (cell) cell->setValueWOScale(value);
  // Lowered before the check below, so that the last landing can start a shuffle that has been
  // waiting.
  --flyingValues_;
  runPendingShuffles();
}

// ---- Host and clock ------------------------------------------------------------------

void BoardRules::later(double delay, std::function<void()> step) {
  clock_->later(delay, std::move(step), this, stepGuard());
}

bool BoardRules::hasWaitingSteps() const { return clock_->hasCallsOwnedBy(this); }

// Points are dropped when there is no host, and the total stays between 0 and MAX_SCORE.
void BoardRules::addScore(int points) {
  if (BoardHost* h = host())
    h->setCurrentScore(MvkU::addClamped(h->currentScore(), points, 0, Player::MAX_SCORE));
}

void BoardRules::playSound(const std::string& cue) {
  if (hooks.playSound) hooks.playSound(cue);
}

// Only the value and the selection change here; the look that callers pass, 0 for sliding back and
// 2 for popping, has no effect in this version.
void BoardRules::resetCell(Cell& cell, int value, int /*look*/) {
  cell.setValue(value);
  cell.setSelected(false);
}

// Ends all activity. The cancelled steps would have lowered the counters and unlocked the cells,
// so both are reset by hand; stopped_ then keeps addTile and shuffleAll from starting anything
// new.
void BoardRules::stopRules() {
  stopped_ = true;
  clock_->cancelOwnedBy(this);
  for (Cell* t : cells_) t->isLocked = false;
  explosionQueue_.clear();
  std::fill(landing_.begin(), landing_.end(), 0);
  slidingMoves_ = flyingValues_ = pendingShuffles_ = 0;
  exploding_ = false;
  canClick = false;
  pressed_ = selected_ = nullptr;
}
