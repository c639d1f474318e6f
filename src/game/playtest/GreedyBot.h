#pragma once

#include "game/playtest/Bot.h"

// A player who takes the best immediate gain: a star onto a star first, then
// a sum of 10 (a new star), then the largest value kept; ties go to the
// first move in the legal moves' order.
class GreedyBot : public Bot {
 public:
  Move choose(const BoardState& board) override;
  // The move's rank: the higher the better.
  static int rank(const BoardState& board, const Move& move);
};
