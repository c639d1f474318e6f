#pragma once

#include <string>
#include <vector>

class BoardRules;

// A move: the tile of cell (i, j) dragged onto its neighbour (toI, toJ).
struct Move {
  int i = 0, j = 0, toI = 0, toJ = 0;
  bool operator==(const Move&) const = default;
};

// What a player sees of a board at rest: its shape, its values, the score
// and the objective.
struct BoardState {
  int width = 0, height = 0;
  std::vector<int> values;  // [column × height + row]: −1 a hole, 0 empty, 1–9, 10 a star
  int score = 0, objective = 0;

  int at(int i, int j) const {  // −1 outside the board or on a hole
    return i >= 0 && j >= 0 && i < width && j < height ? values[i * height + j] : -1;
  }
  int emptyCells() const;

  // The moves the rules take (BoardRules::takesMove): a tile onto an
  // orthogonal neighbour whose values the rules join. In a
  // fixed order: column by column from the left, each column from the top,
  // and from each cell toward the right, below, the left, above.
  std::vector<Move> legalMoves() const;
  bool hasLegalMove() const;
  bool isLegal(const Move& move) const;

  // The values, rows top to bottom split by "/", one character a cell:
  // "#" a hole, "." empty, "1"–"9", "*" a star.
  std::string picture() const;

  static BoardState of(const BoardRules& rules, int score, int objective);
};
