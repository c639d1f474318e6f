#pragma once

#include <optional>
#include <string>
#include <vector>

class MvkCSV;
class Player;

// A level being played, as the profile keeps it between runs: the board's
// values, the score, the moves made, whether a rewarded video was seen and
// where the game's random source stood, all taken when the board last
// settled. The title's play button resumes it; it goes when the level
// ends, restarts or the player goes home.
struct LevelInProgress {
  int level = 0;                         // the player's lastUnlockedLevel it was opened for
  std::vector<std::vector<int>> values;  // [column][row]: 0 empty, 1 to 9, 10 a star
  int score = 0;
  int moves = 0;
  bool rewarded = false;  // a rewarded video seen in this level
  std::string random;     // Random::state() of the game's source

  // Written into the profile's fields (the caller saves).
  void keep(Player& player) const;
  static void clear(Player& player);
  // The level the profile keeps, checked against its row of the level
  // table: none when nothing is kept (an old save, null). One that could
  // not have been kept (damaged, edited) is set aside in the profile's
  // setAsideGame, said in one line on stderr, and cleared: the caller
  // saves and starts the level afresh.
  static std::optional<LevelInProgress> read(Player& player, const MvkCSV& levels);
};
