#pragma once

#include <string>
#include <vector>

#include "game/playtest/PlaytestReport.h"

// How well the table's DIFFICULTY column orders the rows as a bot finds
// them: each row's rank by difficulty (1 the easiest: the lowest
// difficulty) beside its rank by the bot's win rate (1 the easiest: the
// highest rate), ties sharing their mean rank. A row whose two ranks are
// more than outOfLine() apart is out of line (never for a bot that wins
// every row alike: it orders nothing).
struct RankedRow {
  int row = 0, difficulty = 0;
  double winRate = 0, difficultyRank = 0, winRateRank = 0;
  bool outOfLine = false;
};
struct DifficultyRank {
  std::string bot;
  std::vector<RankedRow> rows;  // by row
  double spearman = 0;          // the two ranks' correlation, −1 to 1

  // A quarter of the rows, at least 2 ranks.
  static double outOfLine(size_t rows);
  // One for each bot, in the summaries' order of bots.
  static std::vector<DifficultyRank> of(const std::vector<RowSummary>& summaries);
  // The lines for standard output: each bot's correlation and its rows out of line.
  static std::string lines(const std::vector<DifficultyRank>& ranks);
};
