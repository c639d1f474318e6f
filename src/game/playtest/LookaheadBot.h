#pragma once

#include <cstdint>

#include "game/playtest/Bot.h"
#include "platform/random/Random.h"

// A player who looks one move ahead over sampled spawns: each legal move is
// played on copies of the board through the real rules, SAMPLES times, each
// copy drawing its spawns from the bot's own random source (sampled, never
// read ahead from the game's); it does not look at a second move of its own
// beyond what the board offers one. The board each copy comes to is valued
// by the points the move made and by what it offers the next move: a star
// next to a star (an explosion to come), the stars on the board (each half
// of one), pairs that make a star, and room. A first move that wins is
// worth most, one that ends the game least. The best mean wins; between
// equals the greedy player's choice, then the legal moves' order.
class LookaheadBot : public Bot {
 public:
  static constexpr int SAMPLES = 2;

  explicit LookaheadBot(uint64_t seed) : random_(seed) {}
  Move choose(const BoardState& board) override;

 private:
  double valueAfter(const BoardState& before, const Move& first);

  Random random_;
};
