/*
 * Compares how hard the table says its rows are with how hard each bot finds them. of() groups the
 * summaries by bot, sorts each group by row, ranks difficulty and win rate on the same scale, and
 * marks the rows whose two ranks lie too far apart; lines() turns that result into text. Ranks
 * make the two measures comparable although their units differ.
 */
#include "game/playtest/DifficultyRank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {

// Ranks from 1 by key, rising; equal keys share the mean of their ranks.
std::vector<double> ranks(const std::vector<double>& keys) {
  std::vector<size_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<double> out(keys.size());
  for (size_t k = 0; k < order.size();) {
    size_t end = k;
    while (end < order.size() && keys[order[end]] == keys[order[k]]) ++end;
    // Positions k to end − 1 hold one tied group, whose ranks run from k + 1 to end. For the keys
    // 5, 7, 7, 9 the tie has k = 1 and end = 3, so both sevens get (2 + 3) / 2 = 2.5 and the ranks
    // are 1, 2.5, 2.5, 4.
    double mean = (k + 1 + end) / 2.0;
    for (size_t m = k; m < end; ++m) out[order[m]] = mean;
    k = end;
  }
  return out;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  double n = a.size(), ma = std::accumulate(a.begin(), a.end(), 0.0) / n,
         mb = std::accumulate(b.begin(), b.end(), 0.0) / n, sab = 0, saa = 0, sbb = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    sab += (a[k] - ma) * (b[k] - mb);
    saa += (a[k] - ma) * (a[k] - ma);
    sbb += (b[k] - mb) * (b[k] - mb);
  }
  // Fed with ranks, this is Spearman's coefficient. When one side has no spread its sum of squares
  // is 0, and the answer is 0 instead of a division by zero.
  return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

std::string rankText(double rank) {
  char buf[16];
  std::snprintf(buf, sizeof buf, rank == std::floor(rank) ? "%.0f" : "%.1f", rank);
  return buf;
}

}  // namespace

// The floor of 2 holds up to 8 rows; beyond that the quarter takes over, so 20 rows allow 5 ranks.
double DifficultyRank::outOfLine(size_t rows) { return std::max(2.0, rows / 4.0); }

std::vector<DifficultyRank> DifficultyRank::of(const std::vector<RowSummary>& summaries) {
  std::vector<DifficultyRank> out;
  for (const RowSummary& s : summaries) {
    auto it = std::find_if(out.begin(), out.end(), [&](auto& r) { return r.bot == s.bot; });
    // insert may move the vector's storage, so the iterator is taken anew from its result before
    // the row is added.
    if (it == out.end()) it = out.insert(out.end(), DifficultyRank{s.bot, {}, 0});
    it->rows.push_back({s.row, s.difficulty, s.winRate, 0, 0, false});
  }
  for (DifficultyRank& r : out) {
    std::sort(r.rows.begin(), r.rows.end(), [](auto& a, auto& b) { return a.row < b.row; });
    // Both lists are filled after the sort by row, so index k means the same row in them, in their
    // ranks and in r.rows.
    std::vector<double> difficulty, rate;
    for (const RankedRow& row : r.rows) {
      difficulty.push_back(row.difficulty);
      rate.push_back(-row.winRate);  // the highest rate the easiest
    }
    std::vector<double> dr = ranks(difficulty), wr = ranks(rate);
    // A bot that wins every row alike (the random one, say) orders nothing.
    bool alike = std::all_of(rate.begin(), rate.end(), [&](double v) { return v == rate[0]; });
    double limit = outOfLine(r.rows.size());
    for (size_t k = 0; k < r.rows.size(); ++k) {
      r.rows[k].difficultyRank = dr[k];
      r.rows[k].winRateRank = wr[k];
      r.rows[k].outOfLine = !alike && std::abs(dr[k] - wr[k]) > limit;
    }
    r.spearman = correlation(dr, wr);
  }
  return out;
}

std::string DifficultyRank::lines(const std::vector<DifficultyRank>& ranks) {
  if (ranks.empty() || ranks.front().rows.size() < 3) return "";
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "\nThe DIFFICULTY column against the win rate (ranks from 1, the easiest; "
                "Spearman +1: the same order; out of line: more than %s ranks apart)\n\n",
                rankText(DifficultyRank::outOfLine(ranks.front().rows.size())).c_str());
  std::string out = buf;
  for (const DifficultyRank& r : ranks) {
    std::snprintf(buf, sizeof buf, "%-9s  Spearman %+.2f; ", r.bot.c_str(), r.spearman);
    out += buf;
    // The farthest out first.
    std::vector<RankedRow> far;
    for (const RankedRow& row : r.rows)
      if (row.outOfLine) far.push_back(row);
    // Stable, so rows equally far out stay in row order.
    std::stable_sort(far.begin(), far.end(), [](auto& a, auto& b) {
      return std::abs(a.difficultyRank - a.winRateRank) >
             std::abs(b.difficultyRank - b.winRateRank);
    });
    std::string list;
    for (const RankedRow& row : far)
      list += (list.empty() ? "" : ", ") +
              ("row " + std::to_string(row.row) + " (difficulty " + rankText(row.difficultyRank) +
               ", win rate " + rankText(row.winRateRank) + ")");
    out += list.empty() ? "no row out of line\n" : "out of line: " + list + "\n";
  }
  return out;
}
