#pragma once

#include <string>
#include <vector>

#include "game/playtest/PlaytestGame.h"

// The games of one bot on one row, in game order.
struct RowGames {
  std::string bot;
  int row = 0, objective = 0;
  std::vector<GameRecord> games;
};

// What a row came to for a bot: its win rate with a 95 % interval, its
// final scores' spread, and the mean of what happened in a game.
struct RowSummary {
  std::string bot;
  int row = 0, objective = 0, games = 0, wins = 0;
  double winRate = 0, low = 0, high = 0;               // 0 to 1; Wilson's score interval at 95 %
  int p10 = 0, p25 = 0, median = 0, p75 = 0, p90 = 0;  // nearest rank
  int best = 0, worst = 0;
  double moves = 0, explosions = 0, shuffles = 0;  // per game
};

namespace PlaytestReport {

RowSummary summarize(const RowGames& row);

// The nearest-rank quantile q (0 to 1] of sorted values: the smallest value
// with at least q of all at or below it.
int quantile(const std::vector<int>& sorted, double q);
// Wilson's score interval for wins out of games at 95 %.
void wilson(int wins, int games, double& low, double& high);

// The table for standard output, one line a row and bot, under a line
// saying what was played.
std::string table(const std::vector<RowSummary>& rows, const std::string& heading);
// Every game, one line each, under a header line.
std::string gamesCsv(const std::vector<RowGames>& rows);
// The table's figures, one line a row and bot.
std::string rowsCsv(const std::vector<RowSummary>& rows);

}  // namespace PlaytestReport
