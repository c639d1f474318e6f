/*
 * Reads the level table into levels, derives a seed for each game and plays single games of a bot
 * against the board's rules. Both forms of play meet in one loop: the board gives its state, the
 * bot chooses a move and the board carries it out, until one of the four ends applies. The caller
 * numbers the game, since play leaves that field of the record at 0.
 */
#include "game/playtest/PlaytestGame.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "game/meta/MissionVO.h"
#include "game/playtest/Bot.h"
#include "game/playtest/PlainBoard.h"
#include "mavik/utils/MvkCSV.h"

const char* gameEndName(GameEnd end) {
  switch (end) {
    case GameEnd::Won:
      return "won";
    case GameEnd::Full:
      return "full";
    case GameEnd::Stuck:
      return "stuck";
    default:
      return "limit";
  }
}

// One character a cell and one between rows; the strict comparison leaves a byte for the closing
// null.
static_assert(sizeof(GameRecord::board) >
                  MissionVO::MAX_COLUMNS * MissionVO::MAX_ROWS + MissionVO::MAX_ROWS - 1,
              "a record holds the picture of the largest board");

namespace PlaytestGame {

std::vector<PlaytestLevel> levels(const MvkCSV& table) {
  std::vector<PlaytestLevel> out;
  for (int n = 0; n <= static_cast<int>(table.getMaxInField("LEVEL")); ++n) {
    MissionVO mission(table.getLineAt("LEVEL", n));
    PlaytestLevel level;
    level.row = n;
    level.grid = mission.grid();
    int h = level.grid.empty() ? 0 : static_cast<int>(level.grid.front().size());
    level.difficulty = mission.difficulty;
    level.map = mission.map;
    level.objective = MissionVO::objective(&mission, static_cast<int>(level.grid.size()), h);
    out.push_back(std::move(level));
  }
  return out;
}

int objectiveAt(const PlaytestLevel& level, int difficulty) {
  MissionVO mission;
  mission.map = level.map;
  mission.difficulty = difficulty;
  // The inner vectors give the height, and front() may not be called on an empty grid.
  int h = level.grid.empty() ? 0 : static_cast<int>(level.grid.front().size());
  return MissionVO::objective(&mission, static_cast<int>(level.grid.size()), h);
}

uint64_t seedOf(uint64_t runSeed, int row, int game) {
  // splitmix64 over the three numbers: neighbouring games get unrelated seeds.
  auto mix = [](uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  // Each number is mixed in after the last was scrambled, so row 1, game 2 and row 2, game 1 do
  // not meet in one seed as a plain XOR would make them.
  uint64_t s = mix(runSeed);
  s = mix(s ^ static_cast<uint64_t>(row));
  s = mix(s ^ static_cast<uint64_t>(game));
  // Kept within what --seed takes, so any game can be given to the sandbox.
  return s >> 1;
}

GameRecord play(const PlaytestLevel& level, uint64_t seed, const std::string& botName,
                std::vector<Move>* moves) {
  auto bot = Bot::make(botName, seed);
  if (!bot) throw std::invalid_argument("no bot named " + botName);
  return play(level, seed, *bot, botName, moves);
}

GameRecord play(const PlaytestLevel& level, uint64_t seed, Bot& bot, const std::string& botName,
                std::vector<Move>* moves) {
  PlainBoard board(level.grid, level.objective, seed);
  board.start();
  GameRecord r;
  r.row = level.row;
  r.seed = seed;
  for (;;) {
    // Checked before the move limit, so a game won by its very last allowed move counts as won.
    if (board.ended()) {
      r.end = board.won() ? GameEnd::Won : GameEnd::Full;
      break;
    }
    if (board.moves() >= MAX_MOVES) {
      r.end = GameEnd::Limit;
      break;
    }
    BoardState state = board.state();
    // The bot is only asked when there is a legal move to choose.
    if (!state.hasLegalMove()) {
      r.end = GameEnd::Stuck;
      break;
    }
    Move m = bot.choose(state);
    if (!board.play(m))
      throw std::logic_error("the rules refused the " + botName + " bot's move from " +
                             std::to_string(m.i) + "_" + std::to_string(m.j) + " onto " +
                             std::to_string(m.toI) + "_" + std::to_string(m.toJ) + " on " +
                             state.picture() + " (row " + std::to_string(level.row) + ", seed " +
                             std::to_string(seed) + ")");
    if (moves) moves->push_back(m);
  }
  r.score = board.currentScore();
  r.moves = board.moves();
  r.explosions = board.explosions();
  r.shuffles = board.shuffles();
  std::string picture = board.state().picture();
  // At most 47 bytes are copied; the rest of the zeroed array stays null and ends the text.
  std::memcpy(r.board, picture.data(), std::min(picture.size(), sizeof r.board - 1));
  return r;
}

}  // namespace PlaytestGame
