#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/tilemap/BoardHooks.h"
#include "game/tilemap/Cell.h"

class BoardHost;
class FrameClock;
class Random;

// The rules of the board, on its cells: selection and moves, merges and
// score, spawns, explosions and their chains, the shuffle and the end check.
// Rule steps that follow an animation wait on a frame clock for the
// animation's documented end, so they hold with or without a view. What the
// rules show goes through the virtual steps below: the board on screen
// (GameMap) draws and animates them, a plain board (the playtest's) shows
// nothing and plays the same rules as fast as its clock can be advanced.
class BoardRules {
 public:
  // Cell codes indexed [column][row]: 0 a hole, 1 an empty cell, 2 a star,
  // 3 and above that value. A column shorter than the others ends in holes.
  using Grid = std::vector<std::vector<int>>;
  static Grid tutorialGrid();  // 4 × 4, every cell empty

  // Seconds from the start of each step to the rule that follows it.
  static constexpr double MOVE_TIME = 0.3;               // a move's slide
  static constexpr double EXPLOSION_REACH_TIME = 0.2;    // the neighbourhood is resolved
  static constexpr double EXPLOSION_TIME = 0.9;          // the next star of a chain
  static constexpr double DEADLOCK_MESSAGE_TIME = 1.5;   // the message, then the shuffle
  static constexpr double SHUFFLE_FIRST_LANDING = 0.85;  // landings spread over 0.5 s after it
  static constexpr double SHUFFLE_LANDING_SPREAD = 0.5;
  static constexpr double SHUFFLE_BUTTON_TIME = 1.4;
  static constexpr int SHUFFLE_ATTEMPTS = 100;

  virtual ~BoardRules();
  BoardRules(const BoardRules&) = delete;
  BoardRules& operator=(const BoardRules&) = delete;

  int GRID_WIDTH = 4, GRID_HEIGHT = 4;
  bool canClick = true;
  bool isTuto;
  int tutoStep = 1;
  int moves = 0;     // the moves the player has made on this board
  int shuffles = 0;  // the shuffles run on it (the joker's and the deadlock's)
  // Set by the host while its game is over: nothing but a rewarded continue
  // changes the board then, so a shuffle that comes due (the deadlock's, one
  // waiting for the board to be idle) does not run.
  bool gameEnded = false;
  BoardHooks hooks;

  const Grid& grid() const { return grid_; }
  // Every cell, column by column from column 0, each column from row 0 down.
  const std::vector<Cell*>& cells() const { return cells_; }
  Cell* cellAt(int i, int j) const {  // null outside the grid or on a hole
    return i >= 0 && j >= 0 && i < GRID_WIDTH && j < GRID_HEIGHT ? at_[i * GRID_HEIGHT + j]
                                                                 : nullptr;
  }

  // The one rule of what a move may join: a tile holding from moved onto a
  // neighbour holding onto is taken when both are numbered or both are
  // stars; anything else (a star and a number, an empty cell) slides back.
  static constexpr bool takesMove(int from, int onto) {
    return from > 0 && onto > 0 && ((from < 10 && onto < 10) || (from == 10 && onto == 10));
  }

  // Touches on cells. A press on a cell that can not be pressed returns false.
  bool pressCell(Cell& cell);
  void dragCell(Cell& neighbour);  // the pressed cell dragged toward it
  void releaseCell(Cell& cell);
  // Ends a press that no cell took (lifted over a hole, a gap, an empty cell or off the board).
  void cancelPress() { pressed_ = nullptr; }
  Cell* pressedCell() const { return pressed_; }
  Cell* selectedCell() const { return selected_; }

  // With a column: forces that cell's value (the tutorial); a shuffled value
  // still flying to that cell lands in the nearest free cell instead. Without:
  // spawns one tile.
  void addTile(int i = -1, int j = -1, int forcedValue = -1, bool lastTile = false);
  // Waits for the board to be idle when a move, a chain or a shuffle is under way.
  void shuffleAll();
  bool checkEndGame();  // true when it ended the game
  void endGame();
  void displayTuto();

  // No move sliding, no chain exploding, no shuffled value still flying.
  bool isIdle() const { return slidingMoves_ == 0 && !exploding_ && flyingValues_ == 0; }
  // A rule step still waits on the clock (a landing, an explosion, a deadlock's
  // shuffle, the shuffle button): the board is at rest only without one.
  bool hasWaitingSteps() const;
  // The value a cell holds, or will hold when its shuffled copy lands.
  int heldValue(const Cell& cell) const;

  // Before the board starts: these values ([column][row]; holes ignored,
  // cells past the given grid empty) and this selection instead of the
  // first tiles (the board made again at a new size, or resumed).
  void restoreCells(const Grid& values, int selectedI, int selectedJ);

  // From now on the rules draw from a random source of their own, seeded
  // with seed, instead of the game's one source: a game is then played
  // again from its seed alone, whatever else draws from the game's source.
  void seedOwnRandom(uint64_t seed);
  // The same, the own source starting where source stands (a copy of its
  // state: no new seeding). ownRandom() is where it stands now.
  void drawFrom(const Random& source);
  const Random& ownRandom() const { return *random_; }

 protected:
  // The tutorial's grid with launchTuto, else the level's; the rules wait on clock.
  BoardRules(bool launchTuto, Grid levelGrid, FrameClock& clock);

  // Makes every cell with makeCell, in the tile list order, and gives it its preset value.
  void makeCells();
  virtual Cell& makeCell(int i, int j) = 0;

  // The start: the tutorial's first step, or the three first tiles.
  bool started() const { return started_; }
  void startPlay();
  // The board is done with: every waiting step is cancelled, nothing is pressed or selected.
  void stopRules();

  // What the rules show, each called at the moment the rules take the step.
  virtual BoardHost* host() const = 0;
  // A guard that must still be alive for a waiting step to run (none: the board's own life).
  virtual std::weak_ptr<const void> stepGuard() const { return {}; }
  virtual void playSound(const std::string& cue);
  virtual void showMove(Cell& /*source*/, Cell& /*destination*/) {}
  // A cell back at rest after a move or an explosion, holding value: look 2
  // pops it in empty, look 0 slides it back with its value.
  virtual void resetCell(Cell& cell, int value, int look);
  // A move the rules sent back (takesMove refused it): nothing changed.
  virtual void refuseMove(Cell& /*source*/, Cell& /*destination*/) {}
  virtual void showExplosion(Cell& /*star*/) {}
  virtual void showFragments(Cell& /*neighbour*/, Cell& /*star*/) {}
  // Before the cells give up their values to a shuffle.
  virtual void prepareShuffle() {}
  virtual void showShuffleFlight(size_t /*index*/, Cell& /*from*/, Cell& /*to*/, int /*value*/,
                                 double /*delay*/) {}
  virtual void showLanding(Cell& /*target*/) {}

  void later(double delay, std::function<void()> step);

 private:
  void makeMove(Cell& source, Cell& destination);
  void resolveMove(Cell& source, Cell& destination);
  void explodeTiles(Cell& star);
  void removeTilesFromExplosion(Cell& star);
  void afterExplosion();
  void spawnTile(bool lastTile);
  bool hasQualifyingNeighbour(const Cell& cell, bool lastTile) const;
  bool starPairTest() const;
  void displayMsgAndShuffle();
  void runShuffle();
  void drawArrangement(size_t count);
  void landShuffled(Cell& target, int value);
  void runPendingShuffles();
  void clearSelection();
  bool owns(const Cell& cell) const { return cellAt(cell.i, cell.j) == &cell; }
  void addScore(int points);
  void reportMove();

  Grid grid_;
  std::vector<Cell*> cells_;
  std::vector<Cell*> at_;  // [column × height + row]; null on a hole

  Cell* pressed_ = nullptr;
  Cell* selected_ = nullptr;

  std::deque<Cell*> explosionQueue_;
  std::vector<int> landing_;  // by cell index: a shuffled value still flying there, or 0
  int slidingMoves_ = 0;
  bool exploding_ = false;
  int flyingValues_ = 0;
  int pendingShuffles_ = 0;
  bool started_ = false;
  bool stopped_ = false;
  bool inMove_ = false;  // a move's rules run: its outcome is told at their end
  MoveOutcome outcome_;

  FrameClock* clock_;
  Random* random_;
  std::unique_ptr<Random> ownRandom_;

  // Room for the spawn's and the shuffle's lists, kept between calls.
  std::vector<Cell*> scratchCells_, targets_, sources_;
  std::vector<int> values_;
};
