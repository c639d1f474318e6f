/*
 * Takes a plain snapshot of a board and answers questions about it: which moves exist, whether one
 * is legal, how it looks as text. of() fills the snapshot from the rules object; the move queries
 * and picture() then read it through at(), whose −1 outside the board lets the neighbour loops
 * step past an edge without a bounds check of their own. The three move queries share mergeable(),
 * which leaves the decision to BoardRules.
 */
#include "game/playtest/BoardState.h"

#include <cstdlib>

#include "game/tilemap/BoardRules.h"

namespace {
constexpr int DIRECTIONS[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

// Holes and the outside read −1, which no rule takes.
bool mergeable(int a, int b) { return a >= 0 && b >= 0 && BoardRules::takesMove(a, b); }
}  // namespace

int BoardState::emptyCells() const {
  int n = 0;
  for (int v : values) n += v == 0;
  return n;
}

std::vector<Move> BoardState::legalMoves() const {
  std::vector<Move> moves;
  moves.reserve(values.size() * 4);
  for (int i = 0; i < width; ++i)
    for (int j = 0; j < height; ++j) {
      int a = at(i, j);
      if (a <= 0) continue;
      for (auto [di, dj] : DIRECTIONS)
        if (mergeable(a, at(i + di, j + dj))) moves.push_back({i, j, i + di, j + dj});
    }
  return moves;
}

bool BoardState::hasLegalMove() const {
  // Every pair has a move to the right or below from one of its two cells.
  for (int i = 0; i < width; ++i)
    for (int j = 0; j < height; ++j) {
      int a = at(i, j);
      if (a > 0 && (mergeable(a, at(i + 1, j)) || mergeable(a, at(i, j + 1)))) return true;
    }
  return false;
}

bool BoardState::isLegal(const Move& m) const {
  return std::abs(m.i - m.toI) + std::abs(m.j - m.toJ) == 1 &&
         mergeable(at(m.i, m.j), at(m.toI, m.toJ));
}

std::string BoardState::picture() const {
  std::string out;
  for (int j = 0; j < height; ++j) {
    if (j) out += '/';
    for (int i = 0; i < width; ++i) {
      int v = at(i, j);
      out += v < 0 ? '#' : v == 0 ? '.' : v == 10 ? '*' : char('0' + v);
    }
  }
  return out;
}

BoardState BoardState::of(const BoardRules& rules, int score, int objective) {
  BoardState s;
  s.width = rules.GRID_WIDTH;
  s.height = rules.GRID_HEIGHT;
  // Everything starts as a hole, and the cells the rules list are then written over it at column ×
  // height + row: with a height of 4, column 2, row 1 lands at index 9.
  s.values.assign(static_cast<size_t>(s.width) * s.height, -1);
  for (const Cell* c : rules.cells()) s.values[c->i * s.height + c->j] = rules.heldValue(*c);
  s.score = score;
  s.objective = objective;
  return s;
}
