/*
 * Plays the rules of BoardRules to rest within a call, by running the clock's waiting calls at
 * once. A board begins from a grid and a seed, or from a BoardState and a random source to draw on
 * from; play() then makes a move as a press and a drag and settles what follows.
 */
#include "game/playtest/PlainBoard.h"

#include <algorithm>

namespace {
// [column][row] of a board's state: with cells, its cell codes (1 a cell, 0
// a hole); else its values (holes 0).
BoardRules::Grid gridOf(const BoardState& state, bool cells) {
  // A hole and an empty cell both give 0 as values, so the shape needs the grid of codes: −1, 0, 7
  // become codes 0, 1, 1 and values 0, 0, 7.
  BoardRules::Grid grid(state.width, std::vector<int>(state.height, 0));
  for (int i = 0; i < state.width; ++i)
    for (int j = 0; j < state.height; ++j) {
      int v = state.at(i, j);
      grid[i][j] = cells ? (v >= 0 ? 1 : 0) : std::max(v, 0);
    }
  return grid;
}
}  // namespace

PlainBoard::PlainBoard(const Grid& grid, int objective, uint64_t seed)
    : BoardRules(false, grid, clock), objective_(objective) {
  makeCells();
  seedOwnRandom(seed);
}

PlainBoard::PlainBoard(const BoardState& state, const Random& source)
    : BoardRules(false, gridOf(state, true), clock),
      score_(state.score),
      objective_(state.objective) {
  makeCells();
  restoreCells(gridOf(state, false), -1, -1);  // its values stand for the first tiles
  drawFrom(source);
}

PlainBoard::~PlainBoard() { stopRules(); }

Cell& PlainBoard::makeCell(int i, int j) { return plainCells_.emplace_back(i, j); }

void PlainBoard::start() {
  startPlay();
  settle();
}

bool PlainBoard::play(const Move& move) {
  Cell* source = cellAt(move.i, move.j);
  Cell* destination = cellAt(move.toI, move.toJ);
  if (!source || !destination || !ready() || !pressCell(*source)) return false;
  dragCell(*destination);
  if (canClick) {
    cancelPress();
    return false;
  }
  // Cleared before settling and read after it, so it speaks of this move only; a refused move is
  // not counted.
  refused_ = false;
  settle();
  if (refused_) return false;
  ++moves_;
  return true;
}

void PlainBoard::settle() {
  // Also stops when the clock has no call left to run, or a step still waiting would keep the loop
  // going for ever.
  while (hasWaitingSteps() && clock.runNextCall()) {
  }
}

void PlainBoard::endGame() {
  ended_ = true;
  gameEnded = true;
}

BoardState PlainBoard::state() const { return BoardState::of(*this, score_, objective_); }
