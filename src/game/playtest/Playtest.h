#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ondrix --playtest: bots play every row asked for, many times, through the
// board's rules, in worker processes across the machine's cores; a table
// of each row's difficulty goes to standard output, and with a report
// folder a CSV of every game and charts.
namespace Playtest {

struct Settings {
  std::string rows = "all";  // rows and ranges ("4,13,23", "0-3,7") or "all"
  int games = 200;           // a row, for each bot
  std::string bot = "all";   // a bot's name, or "all" for every bot
  uint64_t seed = 1;
  std::string reportDir;  // empty: the table only
  int jobs = 0;           // worker processes; 0: one per core this process may run on
  std::string levels;     // the level table played; empty: the data folder's
  std::string compare;    // a second table played with the same games beside it
  std::string moves;      // a file for every move of every game
  bool tune = false;      // rows are tuned toward target instead of reported
  std::string target;     // "P1-P2": the win rate in % at the first row and at the last
};

// What one run may hold at most.
constexpr int MAX_GAMES = 100000;         // a row, for each bot
constexpr int MAX_TOTAL_GAMES = 1000000;  // over the whole run

// Reads ROWS (rows and ranges joined by commas, or "all") against a table
// whose rows run from 0 to lastRow, rising, each row once; false with a
// one-line error when it names no row of it.
bool parseRows(const std::string& text, int lastRow, std::vector<int>& rows, std::string& error);

// Plays the run and reports it. The exit status: 0; 130 when stopped by
// Ctrl+C and 143 by SIGTERM (the rows done so far are reported); 1 when a
// bot and the rules disagree; 2 for rows, a bot or settings that do not
// exist; 3 when a level table, the report folder, the moves file or
// standard output can not be used.
int run(const Settings& settings, std::FILE* out, std::FILE* err);

}  // namespace Playtest
