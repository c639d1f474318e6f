#pragma once

#include <string>
#include <vector>

#include "game/playtest/DifficultyRank.h"
#include "game/playtest/PlaytestReport.h"
#include "game/playtest/TableComparison.h"

// The playtest's charts, drawn with Cairo in the game's look (its fonts,
// its popup purple and its tile colours), as PNG files of WIDTH × HEIGHT.
namespace PlaytestCharts {

constexpr int WIDTH = 1200, HEIGHT = 720;

// The win-rate axes zoom in when every rate is small (at most 40 %).

// The win rate of every row, one line for each bot, its 95 % interval shaded.
bool winRate(const std::vector<RowSummary>& rows, const std::string& path);
// Each row's final scores, the lost games' (p10 to p90 as a box, the
// median as a bar) and the won games' (the median as a dot) apart, one of
// each for each bot, over the row's objective as a thin dashed line.
bool scores(const std::vector<RowSummary>& rows, const std::string& path);
// Each bot's win rate with the rows in the order of their DIFFICULTY:
// the intended curve falls; the rows out of line ringed.
bool byDifficulty(const std::vector<DifficultyRank>& ranks, const std::string& path);
// Two tables' win rates by row, one solid and one dashed line for each bot.
bool compare(const std::vector<RowComparison>& rows, const std::string& path);

// The colour of a bot's line and boxes.
unsigned botColor(const std::string& bot);

}  // namespace PlaytestCharts
