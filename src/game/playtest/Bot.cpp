/*
 * Makes a bot from its name, and gives the bots that draw a seed mixed from the game's.
 */
#include "game/playtest/Bot.h"

#include "game/playtest/GreedyBot.h"
#include "game/playtest/LookaheadBot.h"
#include "game/playtest/RandomBot.h"

namespace {
// The bot's own seed: far from the board's, whatever the game's seed.
uint64_t botSeed(uint64_t gameSeed) {
  // The sums wrap and each step can be undone, so two different game seeds never give the same bot
  // seed.
  uint64_t z = gameSeed + 0xD1B54A32D192ED03ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

const std::vector<std::string>& Bot::names() {
  static const std::vector<std::string> all = {"random", "greedy", "lookahead"};
  return all;
}

std::unique_ptr<Bot> Bot::make(const std::string& name, uint64_t gameSeed) {
  if (name == "random") return std::make_unique<RandomBot>(botSeed(gameSeed));
  if (name == "greedy") return std::make_unique<GreedyBot>();
  if (name == "lookahead") return std::make_unique<LookaheadBot>(botSeed(gameSeed));
  // run() in Playtest relies on this null to refuse an unknown name.
  return nullptr;
}
