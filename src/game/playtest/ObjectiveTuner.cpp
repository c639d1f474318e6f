/*
 * Finds, for all levels together, the difficulty whose win rate comes nearest to a target on a
 * straight line, and can write the result back into the level table's text. tune() bisects the
 * levels in step, so each round needs at most one call of play; measure() stores the rates by row
 * and difficulty, and tune() reads them from there. The search relies on win rates falling as
 * difficulty rises. tolerance(), table() and withDifficulties() work on the rows that tune()
 * filled in.
 */
#include "game/playtest/ObjectiveTuner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "game/meta/MissionVO.h"

namespace ObjectiveTuner {

namespace {

// Every level at its difficulty in at, played once; known keeps each rate
// by row and difficulty so that no candidate is played twice.
bool measure(const std::vector<PlaytestLevel>& levels, const std::vector<int>& at,
             std::map<std::pair<int, int>, double>& known, const Play& play) {
  std::vector<PlaytestLevel> asked;
  for (size_t k = 0; k < levels.size(); ++k) {
    if (known.count({levels[k].row, at[k]})) continue;
    PlaytestLevel level = levels[k];
    level.difficulty = at[k];
    level.objective = PlaytestGame::objectiveAt(level, at[k]);
    asked.push_back(std::move(level));
  }
  if (asked.empty()) return true;
  std::vector<double> rates;
  if (!play(asked, rates)) return false;
  // Rates are matched to levels by position: play has to give one rate for each level asked, in
  // the order asked.
  for (size_t k = 0; k < asked.size(); ++k) known[{asked[k].row, asked[k].difficulty}] = rates[k];
  return true;
}

}  // namespace

bool tune(const std::vector<PlaytestLevel>& levels, double from, double to, const Play& play,
          std::vector<TunedRow>& out) {
  out.clear();
  size_t n = levels.size();
  std::map<std::pair<int, int>, double> known;
  // lo and hi bound the answer, both included. When no difficulty brings the rate down to the
  // target, lo climbs until it meets hi at MAX_DIFFICULTY.
  std::vector<int> now, lo(n, MissionVO::MIN_DIFFICULTY), hi(n, MissionVO::MAX_DIFFICULTY);
  std::vector<double> target(n);
  for (size_t k = 0; k < n; ++k) {
    now.push_back(levels[k].difficulty);
    // The line runs over positions in levels, not row numbers: from 0.9 to 0.5 over five levels
    // gives 0.9, 0.8, 0.7, 0.6, 0.5. A single level takes from, as n − 1 would divide by zero.
    target[k] = n > 1 ? from + (to - from) * double(k) / double(n - 1) : from;
  }
  if (!measure(levels, now, known, play)) return false;
  auto rate = [&](size_t k, int d) { return known.at({levels[k].row, d}); };
  // The lowest difficulty whose rate is at or below the target.
  for (;;) {
    std::vector<int> mid(n);
    bool open = false;
    for (size_t k = 0; k < n; ++k) {
      mid[k] = lo[k] < hi[k] ? lo[k] + (hi[k] - lo[k]) / 2 : now[k];  // now: known, not played
      open = open || lo[k] < hi[k];
    }
    if (!open) break;
    if (!measure(levels, mid, known, play)) return false;
    for (size_t k = 0; k < n; ++k) {
      if (lo[k] >= hi[k]) continue;
      // A mid that meets the target may itself be the answer, so it stays in the range; one that
      // is too easy is left out. As mid rounds down it is below hi, and either branch shrinks the
      // range: for 4 to 5, mid is 4 and leaves 4 or 5 alone.
      if (rate(k, mid[k]) <= target[k])
        hi[k] = mid[k];
      else
        lo[k] = mid[k] + 1;
    }
  }
  // The candidates around the target: that difficulty and the one below.
  std::vector<int> below(n);
  for (size_t k = 0; k < n; ++k) below[k] = std::max(MissionVO::MIN_DIFFICULTY, lo[k] - 1);
  // The bisection plays mid, never hi, so a lo that ended at MAX_DIFFICULTY may have no rate yet.
  // Both candidates need one before the loop below, where rate() throws for an unknown pair.
  if (!measure(levels, lo, known, play) || !measure(levels, below, known, play)) return false;
  for (size_t k = 0; k < n; ++k) {
    TunedRow r;
    r.row = levels[k].row;
    r.difficulty = now[k];
    r.objective = levels[k].objective;
    r.winRate = rate(k, now[k]);
    r.target = target[k];
    // With a target of 0.6, a rate of 0.7 below and 0.55 at lo, the distances 0.1 and 0.05 pick
    // lo. A tie goes to the lower difficulty.
    int pick = std::abs(rate(k, below[k]) - target[k]) <= std::abs(rate(k, lo[k]) - target[k])
                   ? below[k]
                   : lo[k];
    r.proposedDifficulty = pick;
    r.proposedObjective = PlaytestGame::objectiveAt(levels[k], pick);
    r.reached = rate(k, pick);
    // The easiest difficulty still too hard, or the hardest still too easy.
    r.reachable = !(pick == MissionVO::MIN_DIFFICULTY && r.reached < target[k]) &&
                  !(pick == MissionVO::MAX_DIFFICULTY && r.reached > target[k]);
    out.push_back(r);
  }
  return true;
}

// Rows out of reach are left out, so 0 can also mean that no row was reachable.
double tolerance(const std::vector<TunedRow>& rows) {
  double worst = 0;
  for (const TunedRow& r : rows)
    if (r.reachable) worst = std::max(worst, std::abs(r.reached - r.target));
  return worst;
}

std::string table(const std::vector<TunedRow>& rows, const std::string& heading) {
  std::string out = heading + "\n\n";
  out += "       difficulty        objective          win rate\n";
  out += "row    now  proposed    now  proposed    now  target  reached\n";
  char buf[160];
  for (const TunedRow& r : rows) {
    std::snprintf(buf, sizeof buf, "%3d  %5d  %8d  %5d  %8d  %5.1f  %6.1f  %7.1f%s\n", r.row,
                  r.difficulty, r.proposedDifficulty, r.objective, r.proposedObjective,
                  100 * r.winRate, 100 * r.target, 100 * r.reached,
                  r.reachable ? "" : "  out of reach");
    out += buf;
  }
  return out;
}

std::string withDifficulties(const std::string& tableText, const std::vector<TunedRow>& rows) {
  std::map<int, int> proposed;
  for (const TunedRow& r : rows) proposed[r.row] = r.proposedDifficulty;
  std::string out;
  int levelColumn = -1, difficultyColumn = -1;
  bool header = true, ended = false;
  size_t start = 0;
  while (start < tableText.size()) {
    size_t end = tableText.find('\n', start);
    std::string line =
        tableText.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string eol = end == std::string::npos ? "" : "\n";
    start = end == std::string::npos ? tableText.size() : end + 1;
    // The carriage return and the newline are set aside and put back as found, so a rebuilt line
    // keeps its ending.
    std::string cr = !line.empty() && line.back() == '\r' ? "\r" : "";
    if (!cr.empty()) line.pop_back();
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    // getline gives no field after a last tab: "3", tab, "5", tab would split into two fields, and
    // joining them again would lose the closing tab.
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    if (header) {
      header = false;
      for (size_t c = 0; c < fields.size(); ++c) {
        if (fields[c] == "LEVEL") levelColumn = static_cast<int>(c);
        if (fields[c] == "DIFFICULTY") difficultyColumn = static_cast<int>(c);
      }
    } else if (line.empty()) {
      ended = true;  // the reader stops at the first empty line
    } else if (!ended && levelColumn >= 0 && difficultyColumn >= 0 &&
               levelColumn < int(fields.size()) && difficultyColumn < int(fields.size())) {
      char* rest = nullptr;
      long level = std::strtol(fields[levelColumn].c_str(), &rest, 10);
      // The whole field must be a number, so "12a" matches no row and its line is copied
      // unchanged.
      if (rest && *rest == 0 && proposed.count(int(level))) {
        fields[difficultyColumn] = std::to_string(proposed[int(level)]);
        line.clear();
        for (size_t c = 0; c < fields.size(); ++c) line += (c ? "\t" : "") + fields[c];
      }
    }
    out += line + cr + eol;
  }
  return out;
}

}  // namespace ObjectiveTuner
