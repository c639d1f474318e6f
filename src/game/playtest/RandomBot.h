#pragma once

#include <cstdint>

#include "game/playtest/Bot.h"
#include "platform/random/Random.h"

// A player with no plan: a legal move chosen uniformly at random.
class RandomBot : public Bot {
 public:
  explicit RandomBot(uint64_t seed) : random_(seed) {}
  Move choose(const BoardState& board) override {
    std::vector<Move> moves = board.legalMoves();
    return moves[random_.below(static_cast<int>(moves.size()))];
  }

 private:
  Random random_;
};
