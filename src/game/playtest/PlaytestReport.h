#pragma once

#include <string>
#include <vector>

#include "game/playtest/PlaytestGame.h"

// The games of one bot on one row, in game order.
struct RowGames {
  std::string bot;
  int row = 0, difficulty = 0, objective = 0;
  std::vector<GameRecord> games;
};

// p10, median and p90 of some games' figures (nearest rank); 0 without a game.
struct Spread {
  int p10 = 0, median = 0, p90 = 0;
};

// What a row came to for a bot: its win rate with a 95 % interval, its
// final scores' spread (all games, the won ones and the lost ones apart),
// why its games were lost, and the mean of what happened in a game.
struct RowSummary {
  std::string bot;
  int row = 0, difficulty = 0, objective = 0, games = 0, wins = 0;
  double winRate = 0, low = 0, high = 0;               // 0 to 1; Wilson's score interval at 95 %
  int p10 = 0, p25 = 0, median = 0, p75 = 0, p90 = 0;  // nearest rank
  int best = 0, worst = 0;
  Spread wonScores, lostScores;
  // Of the lost games (0 to 1): ended on a full board, in a deadlock (no
  // move left but the paid shuffle), at the move limit, and with stars
  // left on the board that never exploded; the cells those stars held, on
  // average over the lost games that had some.
  double lostFull = 0, lostStuck = 0, lostLimit = 0, lostStranded = 0, strandedCells = 0;
  Spread movesToWin, movesToLoss;
  double moves = 0, explosions = 0, shuffles = 0;  // per game
};

namespace PlaytestReport {

RowSummary summarize(const RowGames& row);

// The nearest-rank quantile q (0 to 1] of sorted values: the smallest value
// with at least q of all at or below it.
int quantile(const std::vector<int>& sorted, double q);
// Wilson's score interval for wins out of games at 95 %.
void wilson(int wins, int games, double& low, double& high);

Spread spread(std::vector<int> values);

// The tables for standard output, one line a row and bot, under a line
// saying what was played: the win rates and scores, then why games were lost.
std::string table(const std::vector<RowSummary>& rows, const std::string& heading);
// Every game, one line each, under a header line.
std::string gamesCsv(const std::vector<RowGames>& rows);
// The table's figures, one line a row and bot.
std::string rowsCsv(const std::vector<RowSummary>& rows);

}  // namespace PlaytestReport
