/*
 * Condenses the games of a row and bot into a summary, and writes summaries and games out as a
 * text table or as CSV. summarize does all the arithmetic, with quantile and spread for the
 * distributions and wilson for the win rate's interval; the writers only lay out its numbers.
 * Shares and rates are kept as fractions from 0 to 1, which the table turns into percentages and
 * the CSV leaves as they are.
 */
#include "game/playtest/PlaytestReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace PlaytestReport {

namespace {
// snprintf cuts the text at 255 characters, so each call must stay below that.
std::string format(const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}
}  // namespace

// Nearest rank, so the result is a value that occurred: the median of 5 values has rank ceil(2.5)
// = 3, the third. The list must be sorted ascending; an empty one gives 0.
int quantile(const std::vector<int>& sorted, double q) {
  if (sorted.empty()) return 0;
  auto n = static_cast<double>(sorted.size());
  // The small subtraction keeps a product that rounding left just above a whole number from moving
  // up one rank.
  auto rank = static_cast<size_t>(std::ceil(q * n - 1e-9));
  return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// The Wilson score interval, which stays useful for few games and extreme rates: 5 wins in 10 give
// about 0.24 to 0.76, and 0 in 10 give 0 to about 0.28 rather than a width of zero. Without games
// it is the whole range.
void wilson(int wins, int games, double& low, double& high) {
  if (games <= 0) {
    low = 0, high = 1;
    return;
  }
  const double z = 1.959963984540054;
  double n = games, p = wins / n, z2 = z * z;
  double denominator = 1 + z2 / n;
  double centre = (p + z2 / (2 * n)) / denominator;
  double half = z * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / denominator;
  // Rounding can carry a bound slightly outside 0 to 1 when no game or every game was won.
  low = std::max(0.0, centre - half);
  high = std::min(1.0, centre + half);
}

// Takes its own copy to sort, so the caller's order is kept; no values give three zeros.
Spread spread(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  return {quantile(values, 0.10), quantile(values, 0.50), quantile(values, 0.90)};
}

RowSummary summarize(const RowGames& row) {
  RowSummary s;
  s.bot = row.bot;
  s.row = row.row;
  s.difficulty = row.difficulty;
  s.objective = row.objective;
  s.games = static_cast<int>(row.games.size());
  std::vector<int> scores, wonScores, lostScores, winMoves, lossMoves;
  scores.reserve(row.games.size());
  double moves = 0, explosions = 0, shuffles = 0;
  int full = 0, stuck = 0, limit = 0, stranded = 0, starCells = 0;
  for (const GameRecord& g : row.games) {
    s.wins += g.won();
    scores.push_back(g.score);
    moves += g.moves;
    explosions += g.explosions;
    shuffles += g.shuffles;
    (g.won() ? wonScores : lostScores).push_back(g.score);
    (g.won() ? winMoves : lossMoves).push_back(g.moves);
    // The counts below describe lost games only.
    if (g.won()) continue;
    full += g.end == GameEnd::Full;
    stuck += g.end == GameEnd::Stuck;
    limit += g.end == GameEnd::Limit;
    // Searches the whole array without looking for the text's end: the bytes after the picture are
    // null and never match.
    int stars = static_cast<int>(std::count(g.board, g.board + sizeof g.board, '*'));
    // Counts games here and cells in the next line. Lost boards with 0, 2 and 4 stars give 2 games
    // and 6 cells: a share of 2/3, and 3.0 cells on average over the games that had any.
    stranded += stars > 0;
    starCells += stars;
  }
  s.wonScores = spread(wonScores);
  s.lostScores = spread(lostScores);
  s.movesToWin = spread(winMoves);
  s.movesToLoss = spread(lossMoves);
  // Full, stuck and limit are the only ends a lost game can have, so those three shares add up to
  // 1; the stars' share overlaps them.
  if (int lost = s.games - s.wins; lost > 0) {
    s.lostFull = double(full) / lost;
    s.lostStuck = double(stuck) / lost;
    s.lostLimit = double(limit) / lost;
    s.lostStranded = double(stranded) / lost;
  }
  if (stranded > 0) s.strandedCells = double(starCells) / stranded;
  std::sort(scores.begin(), scores.end());
  // Guards the divisions as well as front() and back(), which need at least one score.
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

// The headings are spaced by hand to match the widths in the format strings, so a change to a
// column has to be made in both.
std::string table(const std::vector<RowSummary>& rows, const std::string& heading) {
  std::string out = heading + "\n\n";
  out += std::string(62, ' ') + "final score: all       won    lost" + std::string(6, ' ') +
         "per game\n";
  out +=
      "bot        row  difficulty  objective  win rate  95 % interval    p10  median  p90  "
      "median  median   moves  explosions  shuffles\n";
  // The strings made by to_string live until the whole statement ends, so their c_str() pointers
  // are still valid inside format.
  for (const RowSummary& r : rows)
    out += format(
        "%-9s  %3d  %10d  %9d  %6.1f %%  [%5.1f, %5.1f]  %5d  %6d  %3d  %6s  %6s  %6.1f  %10.2f  "
        "%8.2f\n",
        r.bot.c_str(), r.row, r.difficulty, r.objective, 100 * r.winRate, 100 * r.low, 100 * r.high,
        r.p10, r.median, r.p90, r.wins ? std::to_string(r.wonScores.median).c_str() : "-",
        r.wins < r.games ? std::to_string(r.lostScores.median).c_str() : "-", r.moves, r.explosions,
        r.shuffles);
  out += "\nWhy games were lost: how the lost games ended, and the moves a game took\n\n";
  out += std::string(26, ' ') + "ended with (of the lost games)" + std::string(16, ' ') +
         "moves to a win      moves to a loss\n";
  out +=
      "bot        row  lost  full board  deadlock  stars left  their cells    p10 median  "
      "p90      p10 median  p90\n";
  // A dash marks a spread with no games behind it, whose zeros would read as real move counts.
  // Both branches are 17 characters wide, which keeps the columns in line.
  auto moves = [](const Spread& m, bool any) {
    return any ? format("%5d %6d %4d", m.p10, m.median, m.p90)
               : format("%5s %6s %4s", "-", "-", "-");
  };
  for (const RowSummary& r : rows) {
    int lost = r.games - r.wins;
    // 7 places, a space and the percent sign make the same 9 characters as the dash's field.
    auto share = [lost](double v) {
      return lost ? format("%7.1f %%", 100 * v) : format("%9s", "-");
    };
    out +=
        format("%-9s  %3d  %4d  %10s  %8s  %10s  %11s  %s  %s\n", r.bot.c_str(), r.row, lost,
               share(r.lostFull).c_str(), share(r.lostStuck).c_str(), share(r.lostStranded).c_str(),
               r.lostStranded > 0 ? format("%.1f", r.strandedCells).c_str() : "-",
               moves(r.movesToWin, r.wins > 0).c_str(), moves(r.movesToLoss, lost > 0).c_str());
  }
  return out;
}

// Difficulty and objective belong to the row and are repeated for each of its games. Fields are
// written unquoted, so a bot's name must not hold a comma.
std::string gamesCsv(const std::vector<RowGames>& rows) {
  std::string out =
      "bot,row,game,seed,difficulty,objective,score,won,end,moves,explosions,shuffles,board\n";
  for (const RowGames& row : rows)
    for (const GameRecord& g : row.games)
      out += row.bot +
             format(",%d,%d,%llu,%d,%d,%d,%d,%s,%d,%d,%d,", g.row, g.game,
                    static_cast<unsigned long long>(g.seed), row.difficulty, row.objective, g.score,
                    g.won() ? 1 : 0, gameEndName(g.end), g.moves, g.explosions, g.shuffles) +
             g.board + "\n";
  return out;
}

// The values must follow the header's order across all three format calls. Where the table shows a
// dash this writes 0, so the wins and games columns tell whether a spread has any games behind it.
std::string rowsCsv(const std::vector<RowSummary>& rows) {
  std::string out =
      "bot,row,difficulty,objective,games,wins,win_rate,win_rate_low,win_rate_high,score_p10,"
      "score_p25,score_median,score_p75,score_p90,won_score_p10,won_score_median,won_score_p90,"
      "lost_score_p10,lost_score_median,lost_score_p90,lost_full,lost_deadlock,lost_limit,"
      "lost_stars_left,stars_left_cells,moves_to_win_p10,moves_to_win_median,moves_to_win_p90,"
      "moves_to_loss_p10,moves_to_loss_median,moves_to_loss_p90,moves,explosions,shuffles\n";
  for (const RowSummary& r : rows)
    out +=
        r.bot +
        format(",%d,%d,%d,%d,%d,%.4f,%.4f,%.4f,%d,%d,%d,%d,%d,", r.row, r.difficulty, r.objective,
               r.games, r.wins, r.winRate, r.low, r.high, r.p10, r.p25, r.median, r.p75, r.p90) +
        format("%d,%d,%d,%d,%d,%d,%.4f,%.4f,%.4f,%.4f,%.2f,", r.wonScores.p10, r.wonScores.median,
               r.wonScores.p90, r.lostScores.p10, r.lostScores.median, r.lostScores.p90, r.lostFull,
               r.lostStuck, r.lostLimit, r.lostStranded, r.strandedCells) +
        format("%d,%d,%d,%d,%d,%d,%.2f,%.3f,%.3f\n", r.movesToWin.p10, r.movesToWin.median,
               r.movesToWin.p90, r.movesToLoss.p10, r.movesToLoss.median, r.movesToLoss.p90,
               r.moves, r.explosions, r.shuffles);
  return out;
}

}  // namespace PlaytestReport
