#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "game/playtest/BoardState.h"
#include "game/tilemap/BoardHost.h"
#include "game/tilemap/BoardRules.h"
#include "platform/time/FrameClock.h"

// The board's rules alone, for simulated players: plain cells, no display
// node, no art, no sound, and a clock of its own that runs each rule step
// as soon as it is due. It is its own host: it keeps the score against the
// objective and ends the game as the game screen does. Its draws come from
// a random source of its own, so a game is played again from its seed alone.
struct OwnClock {
  FrameClock clock;  // made before the rules that wait on it, gone after them
};
class PlainBoard : private OwnClock, public BoardRules, public BoardHost {
 public:
  PlainBoard(const Grid& grid, int objective, uint64_t seed);
  // A copy of a board at rest (the values and the score of state), drawing
  // from a copy of source: a simulated player's look at what a move could
  // do. Copying a source's state costs a fraction of seeding a new one.
  PlainBoard(const BoardState& state, const Random& source);
  ~PlainBoard() override;

  // The three first tiles, then every step they set off.
  void start();
  // Plays a move as a finger's drag from one cell onto its neighbour and
  // runs every rule step it sets off; false when the rules took no move
  // or sent it back (BoardRules::takesMove): nothing changes then.
  bool play(const Move& move);
  // Runs the rule steps still waiting, each at its time, until none is left.
  void settle();

  // No step waiting, the game not over: the player may move.
  bool ready() const { return !ended_ && !hasWaitingSteps() && isIdle() && canClick; }
  bool ended() const { return ended_; }
  bool won() const { return score_ >= objective_; }
  BoardState state() const;

  // Counts of what the rules did on this board.
  int moves() const { return moves_; }
  int explosions() const { return explosions_; }
  int shuffles() const { return shuffles_; }

  // BoardHost
  int currentScore() const override { return score_; }
  void setCurrentScore(int score) override { score_ = score; }
  int scoreObjective() const override { return objective_; }
  void endGame() override;
  void enableShuffleButton() override {}

 protected:
  Cell& makeCell(int i, int j) override;
  BoardHost* host() const override { return const_cast<PlainBoard*>(this); }
  void refuseMove(Cell&, Cell&) override { refused_ = true; }
  void showExplosion(Cell&) override { ++explosions_; }
  void prepareShuffle() override { ++shuffles_; }

 private:
  std::deque<Cell> plainCells_;  // a deque: cells never move once made
  int score_ = 0, objective_;
  bool ended_ = false, refused_ = false;
  int moves_ = 0, explosions_ = 0, shuffles_ = 0;
};
