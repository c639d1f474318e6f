#pragma once

#include <string>
#include <vector>

#include "game/playtest/PlaytestReport.h"

// The playtest's charts, drawn with Cairo in the game's look (its fonts,
// its popup purple and its tile colours), as PNG files of WIDTH × HEIGHT.
namespace PlaytestCharts {

constexpr int WIDTH = 1200, HEIGHT = 720;

// The win rate of every row, one line for each bot, its 95 % interval shaded.
bool winRate(const std::vector<RowSummary>& rows, const std::string& path);
// Each row's final scores (p10 to p90, the middle half as a box, the median
// as a bar), one box for each bot, against the row's objective.
bool scores(const std::vector<RowSummary>& rows, const std::string& path);

// The colour of a bot's line and boxes.
unsigned botColor(const std::string& bot);

}  // namespace PlaytestCharts
