#pragma once

#include <string>
#include <vector>

#include "game/playtest/PlaytestReport.h"

// One row and bot of two level tables played with the same seeds, game for
// game: both win rates, the compared table's minus the first's with a
// paired 95 % interval (over the games' won-or-not differences), and both
// score medians.
struct RowComparison {
  std::string bot;
  int row = 0, games = 0;
  int objective = 0, comparedObjective = 0;
  double winRate = 0, comparedWinRate = 0;
  double difference = 0, low = 0, high = 0;  // −1 to 1
  int median = 0, comparedMedian = 0;

  // first and compared hold the same games (their seeds) of one row and bot.
  static RowComparison of(const RowGames& first, const RowGames& compared);
  static std::string table(const std::vector<RowComparison>& rows, const std::string& heading);
  static std::string csv(const std::vector<RowComparison>& rows);
};
