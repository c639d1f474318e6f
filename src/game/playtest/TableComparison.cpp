/*
 * Pairs two rows of games seed by seed and turns each pair's won-or-not results into a mean
 * difference with an interval, then prints such comparisons as an aligned table or as CSV. Rates
 * and differences stay fractions throughout; just the table turns them into percentages.
 */
#include "game/playtest/TableComparison.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

RowComparison RowComparison::of(const RowGames& first, const RowGames& compared) {
  // Equal lengths let the loop below index both lists with one k.
  if (first.games.size() != compared.games.size())
    throw std::invalid_argument("the compared rows hold different games");
  RowSummary a = PlaytestReport::summarize(first), b = PlaytestReport::summarize(compared);
  RowComparison c;
  c.bot = first.bot;
  c.row = first.row;
  c.games = a.games;
  c.objective = a.objective;
  c.comparedObjective = b.objective;
  c.winRate = a.winRate;
  c.comparedWinRate = b.winRate;
  c.median = a.median;
  c.comparedMedian = b.median;
  double n = a.games, sum = 0, squares = 0;
  for (size_t k = 0; k < first.games.size(); ++k) {
    if (first.games[k].seed != compared.games[k].seed)
      throw std::invalid_argument("the compared rows hold different games");
    // 1 when only the compared game was won, -1 when only the first was, 0 when both ended alike.
    int d = int(compared.games[k].won()) - int(first.games[k].won());
    sum += d;
    squares += d * d;
  }
  // Without games the difference and its bounds stay 0. Differences 1, 1, 0, 0 give sum 2 and
  // squares 2: mean 0.5, variance (2 - 4 * 0.25) / 3 = 0.333, half-width about 0.566, so -0.066 to
  // 1.066, cut to 1.
  if (n > 0) {
    c.difference = sum / n;
    // Rounding could push the variance just below 0, and its root would be NaN; a single game gets
    // a zero-width interval.
    double variance =
        n > 1 ? std::max(0.0, (squares - n * c.difference * c.difference) / (n - 1)) : 0;
    double half = 1.959963984540054 * std::sqrt(variance / n);
    c.low = std::max(-1.0, c.difference - half);
    c.high = std::min(1.0, c.difference + half);
  }
  return c;
}

std::string RowComparison::table(const std::vector<RowComparison>& rows,
                                 const std::string& heading) {
  std::string out = heading + "\n\n";
  out += std::string(16, ' ') +
         "objective          win rate           difference        score median\n";
  out +=
      "bot        row   first  compared    first  compared    and its 95 % interval    first  "
      "compared\n";
  char buf[200];
  for (const RowComparison& r : rows) {
    std::snprintf(buf, sizeof buf,
                  "%-9s  %3d  %6d  %8d  %6.1f %%  %6.1f %%  %+6.1f [%+6.1f, %+6.1f]  %6d  %8d\n",
                  r.bot.c_str(), r.row, r.objective, r.comparedObjective, 100 * r.winRate,
                  100 * r.comparedWinRate, 100 * r.difference, 100 * r.low, 100 * r.high, r.median,
                  r.comparedMedian);
    out += buf;
  }
  return out;
}

std::string RowComparison::csv(const std::vector<RowComparison>& rows) {
  std::string out =
      "bot,row,games,objective,compared_objective,win_rate,compared_win_rate,difference,"
      "difference_low,difference_high,score_median,compared_score_median\n";
  char buf[200];
  for (const RowComparison& r : rows) {
    std::snprintf(buf, sizeof buf, ",%d,%d,%d,%d,%.4f,%.4f,%.4f,%.4f,%.4f,%d,%d\n", r.row, r.games,
                  r.objective, r.comparedObjective, r.winRate, r.comparedWinRate, r.difference,
                  r.low, r.high, r.median, r.comparedMedian);
    // The name is joined outside the buffer, so its length cannot cut off the figures.
    out += r.bot + buf;
  }
  return out;
}
