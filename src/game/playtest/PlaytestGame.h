#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/playtest/BoardState.h"
#include "game/tilemap/BoardRules.h"

class Bot;
class MvkCSV;

// One row of the level table as the playtest plays it.
struct PlaytestLevel {
  int row = 0;
  BoardRules::Grid grid;
  int difficulty = 0, objective = 0;  // the objective follows from the difficulty and the map
  std::string map;                    // the MAP text, for the objective at another difficulty
};

// How a game ended: the objective reached, the board full, no legal move
// left (a player would need the paid shuffle), or the move limit reached.
enum class GameEnd : uint8_t { Won, Full, Stuck, Limit };
const char* gameEndName(GameEnd end);

// What one game came to.
struct GameRecord {
  int row = 0, game = 0;
  uint64_t seed = 0;
  int score = 0, moves = 0, explosions = 0, shuffles = 0;
  GameEnd end = GameEnd::Full;
  char board[48] = {};  // the final board's picture (BoardState::picture)

  bool won() const { return end == GameEnd::Won; }
};

namespace PlaytestGame {

// A game that has not ended after this many moves is stopped.
constexpr int MAX_MOVES = 10000;

// Every row of a level table, in LEVEL order.
std::vector<PlaytestLevel> levels(const MvkCSV& table);
// The objective of level at another difficulty.
int objectiveAt(const PlaytestLevel& level, int difficulty);

// The seed of game k of row r in a run seeded with runSeed: the board's
// random source, and the bot's through it.
uint64_t seedOf(uint64_t runSeed, int row, int game);

// Plays one game of a level with a bot (by name) through the board's rules:
// the three first tiles, then the bot's moves, each rule step run as soon
// as it is due, until the game ends. moves, when given, receives the moves.
// A move the rules do not take throws std::logic_error naming the move and
// the board: a bot and the rules that disagree stop the run.
GameRecord play(const PlaytestLevel& level, uint64_t seed, const std::string& bot,
                std::vector<Move>* moves = nullptr);
GameRecord play(const PlaytestLevel& level, uint64_t seed, Bot& bot, const std::string& botName,
                std::vector<Move>* moves = nullptr);

}  // namespace PlaytestGame
