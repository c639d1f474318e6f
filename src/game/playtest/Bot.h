#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/playtest/BoardState.h"

// A simulated player: shown a board at rest, it answers with one of the
// board's legal moves. Bots never use the paid shuffle joker; the free
// deadlock shuffle comes by the rules.
class Bot {
 public:
  virtual ~Bot() = default;
  // board has at least one legal move.
  virtual Move choose(const BoardState& board) = 0;

  // The bots by name: "random", "greedy", "lookahead". A bot that draws
  // draws from a source seeded from the game's seed, so a game's moves come
  // again with its seed. Null for a name that is none of them.
  static std::unique_ptr<Bot> make(const std::string& name, uint64_t gameSeed);
  static const std::vector<std::string>& names();
};
