/*
 * Condenses the games of a bot on a row into a RowSummary and writes the results as text.
 * summarize sorts the scores and draws on quantile and wilson; table and rowsCsv print its
 * summaries, while gamesCsv works from the games themselves. Everything is returned as a string,
 * and nothing is written to a file here.
 */
#include "game/playtest/PlaytestReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace PlaytestReport {

namespace {
// Text past 255 characters is cut. The arguments go through C varargs, so a std::string has to be
// passed as c_str().
std::string format(const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}
}  // namespace

int quantile(const std::vector<int>& sorted, double q) {
  if (sorted.empty()) return 0;
  auto n = static_cast<double>(sorted.size());
  // The small subtraction keeps a product that rounding left just above a whole number from moving
  // up a rank. For 200 values, q 0.9 gives rank 180, index 179; for 10 values, q 0.25 gives 2.5,
  // so rank 3.
  auto rank = static_cast<size_t>(std::ceil(q * n - 1e-9));
  return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

void wilson(int wins, int games, double& low, double& high) {
  // With no games nothing is known of the rate, so the interval is all of 0 to 1.
  if (games <= 0) {
    low = 0, high = 1;
    return;
  }
  const double z = 1.959963984540054;
  // The interval keeps a width even when no game or every game is won: 0 wins of 200 give 0 to
  // about 0.019.
  double n = games, p = wins / n, z2 = z * z;
  double denominator = 1 + z2 / n;
  double centre = (p + z2 / (2 * n)) / denominator;
  double half = z * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / denominator;
  low = std::max(0.0, centre - half);
  high = std::min(1.0, centre + half);
}

RowSummary summarize(const RowGames& row) {
  RowSummary s;
  s.bot = row.bot;
  s.row = row.row;
  s.objective = row.objective;
  s.games = static_cast<int>(row.games.size());
  std::vector<int> scores;
  scores.reserve(row.games.size());
  double moves = 0, explosions = 0, shuffles = 0;
  for (const GameRecord& g : row.games) {
    s.wins += g.won();
    scores.push_back(g.score);
    moves += g.moves;
    explosions += g.explosions;
    shuffles += g.shuffles;
  }
  std::sort(scores.begin(), scores.end());
  // Without games the means stay 0 instead of dividing by zero; wilson and quantile handle that
  // case themselves.
  if (s.games > 0) {
    s.winRate = double(s.wins) / s.games;
    s.moves = moves / s.games;
    s.explosions = explosions / s.games;
    s.shuffles = shuffles / s.games;
    s.worst = scores.front();
    s.best = scores.back();
  }
  wilson(s.wins, s.games, s.low, s.high);
  s.p10 = quantile(scores, 0.10);
  s.p25 = quantile(scores, 0.25);
  s.median = quantile(scores, 0.50);
  s.p75 = quantile(scores, 0.75);
  s.p90 = quantile(scores, 0.90);
  return s;
}

std::string table(const std::vector<RowSummary>& rows, const std::string& heading) {
  std::string out = heading + "\n\n";
  out += std::string(52, ' ') + "final score" + std::string(17, ' ') + "per game\n";
  // The column widths are matched by hand to the format below, so change both together.
  out +=
      "bot        row  objective  win rate  95 % interval    p10  median  p90   moves  "
      "explosions  shuffles\n";
  for (const RowSummary& r : rows)
    out += format("%-9s  %3d  %9d  %6.1f %%  [%5.1f, %5.1f]  %5d  %6d  %3d  %6.1f  %10.2f  %8.2f\n",
                  r.bot.c_str(), r.row, r.objective, 100 * r.winRate, 100 * r.low, 100 * r.high,
                  r.p10, r.median, r.p90, r.moves, r.explosions, r.shuffles);
  return out;
}

// Fields are not quoted, so a bot's name and the board's picture must hold no comma. Both are
// appended outside format, clear of its length limit.
std::string gamesCsv(const std::vector<RowGames>& rows) {
  std::string out = "bot,row,game,seed,objective,score,won,end,moves,explosions,shuffles,board\n";
  for (const RowGames& row : rows)
    for (const GameRecord& g : row.games)
      out += row.bot +
             format(",%d,%d,%llu,%d,%d,%d,%s,%d,%d,%d,", g.row, g.game,
                    static_cast<unsigned long long>(g.seed), row.objective, g.score,
                    g.won() ? 1 : 0, gameEndName(g.end), g.moves, g.explosions, g.shuffles) +
             g.board + "\n";
  return out;
}

// The rates stay fractions with four decimals, unlike the table's percentages. The arguments must
// keep the header's order.
std::string rowsCsv(const std::vector<RowSummary>& rows) {
  std::string out =
      "bot,row,objective,games,wins,win_rate,win_rate_low,win_rate_high,score_p10,score_p25,"
      "score_median,score_p75,score_p90,moves,explosions,shuffles\n";
  for (const RowSummary& r : rows)
    out += r.bot + format(",%d,%d,%d,%d,%.4f,%.4f,%.4f,%d,%d,%d,%d,%d,%.2f,%.3f,%.3f\n", r.row,
                          r.objective, r.games, r.wins, r.winRate, r.low, r.high, r.p10, r.p25,
                          r.median, r.p75, r.p90, r.moves, r.explosions, r.shuffles);
  return out;
}

}  // namespace PlaytestReport
