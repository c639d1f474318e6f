#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/playtest/PlaytestGame.h"

// Proposes for each row the objective that brings a bot's win rate to a
// straight line from one rate at the first row to another at the last.
// The objective follows from the row's DIFFICULTY, so the search is over
// the difficulty (a whole number, each step 5 % of the objective at 5): a
// bisection, the same games played at each candidate (the rates fall as
// the objective rises), then the nearer of the two candidates around the
// target. Reproducible: the same seed gives the same proposal.
struct TunedRow {
  int row = 0;
  int difficulty = 0, objective = 0;  // now
  double winRate = 0;                 // now
  double target = 0;
  int proposedDifficulty = 0, proposedObjective = 0;
  double reached = 0;     // the win rate at the proposed difficulty
  bool reachable = true;  // false: even the easiest or hardest difficulty misses the target
};

namespace ObjectiveTuner {

// Plays the levels (their objectives set) with the same games; rates
// receives each level's win rate. False when the run was stopped or failed.
using Play = std::function<bool(const std::vector<PlaytestLevel>&, std::vector<double>& rates)>;

// from and to: 0 to 1. False when play returned false.
bool tune(const std::vector<PlaytestLevel>& levels, double from, double to, const Play& play,
          std::vector<TunedRow>& out);

// The largest distance from a target over the reachable rows: what the
// proposal, played again with the same games, is stated to land within.
double tolerance(const std::vector<TunedRow>& rows);

std::string table(const std::vector<TunedRow>& rows, const std::string& heading);

// The level table's text with each tuned row's DIFFICULTY replaced; every
// other byte as it was.
std::string withDifficulties(const std::string& tableText, const std::vector<TunedRow>& rows);

}  // namespace ObjectiveTuner
