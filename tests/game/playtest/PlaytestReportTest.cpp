// What the playtest makes of the games it played: the rows asked for, why
// games were lost, the difficulty column's order against the win rates,
// two tables compared game for game, and the objective tuner's search and
// the table it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "game/playtest/DifficultyRank.h"
#include "game/playtest/ObjectiveTuner.h"
#include "game/playtest/Playtest.h"
#include "game/playtest/PlaytestFixture.h"
#include "game/playtest/TableComparison.h"

namespace {

TEST(PlaytestRows, ListsAndRangesMixed) {
  struct Case {
    const char* text;
    std::vector<int> rows;  // empty: refused
  };
  for (const Case& c : {Case{"4,13,23", {4, 13, 23}}, Case{"0-3,7", {0, 1, 2, 3, 7}},
                        Case{"23,4,4-5", {4, 5, 23}},  // in order, each once
                        Case{"30", {30}}, Case{"28-30", {28, 29, 30}}, Case{"4,", {}},
                        Case{",4", {}}, Case{"4,,5", {}}, Case{"5-2", {}}, Case{"x", {}},
                        Case{"1-", {}}, Case{"31", {}}, Case{"2,40", {}}}) {
    std::vector<int> rows;
    std::string error;
    bool ok = Playtest::parseRows(c.text, 30, rows, error);
    EXPECT_EQ(ok, !c.rows.empty()) << c.text << ": " << error;
    if (ok) {
      EXPECT_EQ(rows, c.rows) << c.text;
    }
  }
  std::vector<int> rows;
  std::string error;
  ASSERT_TRUE(Playtest::parseRows("all", 30, rows, error));
  EXPECT_EQ(rows.size(), 31u);
  EXPECT_FALSE(Playtest::parseRows("2,40", 30, rows, error));
  EXPECT_EQ(error, "no row 40 in the level table (rows 0 to 30)");
}

GameRecord game(GameEnd end, int score, int moves, const char* board) {
  GameRecord g;
  g.end = end;
  g.score = score;
  g.moves = moves;
  std::strncpy(g.board, board, sizeof g.board - 1);
  return g;
}

TEST(PlaytestReport, LostGamesApartFromTheWonOnes) {
  RowGames row{"greedy", 4, 4, 71, {}};
  row.games = {game(GameEnd::Won, 71, 40, "1234"),  game(GameEnd::Won, 80, 60, "12*4"),
               game(GameEnd::Full, 30, 20, "1*3*"), game(GameEnd::Full, 50, 25, "1234"),
               game(GameEnd::Stuck, 10, 8, "***#"), game(GameEnd::Limit, 60, 10000, "1111")};
  RowSummary s = PlaytestReport::summarize(row);
  EXPECT_EQ(s.wins, 2);
  EXPECT_EQ(s.difficulty, 4);
  EXPECT_EQ(s.wonScores.median, 71);
  EXPECT_EQ(s.wonScores.p90, 80);
  EXPECT_EQ(s.lostScores.p10, 10);
  EXPECT_EQ(s.lostScores.median, 30);  // 10, 30, 50, 60: the nearest rank of half
  EXPECT_EQ(s.lostScores.p90, 60);
  EXPECT_DOUBLE_EQ(s.lostFull, 0.5);
  EXPECT_DOUBLE_EQ(s.lostStuck, 0.25);
  EXPECT_DOUBLE_EQ(s.lostLimit, 0.25);
  EXPECT_DOUBLE_EQ(s.lostStranded, 0.5);   // two of the four lost games kept stars
  EXPECT_DOUBLE_EQ(s.strandedCells, 2.5);  // two stars, then three
  EXPECT_EQ(s.movesToWin.p10, 40);
  EXPECT_EQ(s.movesToWin.p90, 60);
  EXPECT_EQ(s.movesToLoss.median, 20);  // 8, 20, 25, 10000
  EXPECT_EQ(s.movesToLoss.p90, 10000);
  // A row without a loss says so with dashes, not zeros.
  RowGames won{"greedy", 0, -7, 40, {game(GameEnd::Won, 40, 30, "1234")}};
  std::string table = PlaytestReport::table({PlaytestReport::summarize(won)}, "t");
  std::istringstream why(table.substr(table.find("Why games were lost")));
  std::vector<std::string> words;
  for (std::string line; std::getline(why, line);)
    if (line.rfind("greedy", 0) == 0)
      for (std::istringstream w(line); w >> line;) words.push_back(line);
  EXPECT_EQ(words, (std::vector<std::string>{"greedy", "0", "0", "-", "-", "-", "-", "30", "30",
                                             "30", "-", "-", "-"}))
      << table;
}

std::vector<RowSummary> rates(const std::vector<std::pair<int, double>>& difficultyAndRate) {
  std::vector<RowSummary> out;
  for (size_t k = 0; k < difficultyAndRate.size(); ++k) {
    RowSummary s;
    s.bot = "greedy";
    s.row = static_cast<int>(k);
    s.difficulty = difficultyAndRate[k].first;
    s.winRate = difficultyAndRate[k].second;
    out.push_back(s);
  }
  return out;
}

TEST(DifficultyRank, RanksTiesAndTheRowsOutOfLine) {
  // Ten rows whose rates fall as the difficulty rises, but row 9, the
  // hardest by the table, is the easiest by the games.
  std::vector<std::pair<int, double>> rows;
  for (int k = 0; k < 9; ++k) rows.push_back({k, 0.9 - 0.05 * k});
  rows.push_back({10, 0.95});
  auto ranks = DifficultyRank::of(rates(rows));
  ASSERT_EQ(ranks.size(), 1u);
  EXPECT_DOUBLE_EQ(DifficultyRank::outOfLine(10), 2.5);
  for (const RankedRow& r : ranks[0].rows) EXPECT_EQ(r.outOfLine, r.row == 9) << r.row;
  EXPECT_DOUBLE_EQ(ranks[0].rows[9].difficultyRank, 10);
  EXPECT_DOUBLE_EQ(ranks[0].rows[9].winRateRank, 1);
  EXPECT_LT(ranks[0].spearman, 0.5);
  std::string lines = DifficultyRank::lines(ranks);
  EXPECT_NE(lines.find("out of line: row 9 (difficulty 10, win rate 1)"), std::string::npos)
      << lines;
  // In line, with ties sharing their mean rank: a perfect correlation.
  auto tied = DifficultyRank::of(rates({{1, 0.9}, {5, 0.5}, {5, 0.5}, {8, 0.1}}));
  EXPECT_DOUBLE_EQ(tied[0].rows[1].difficultyRank, 2.5);
  EXPECT_DOUBLE_EQ(tied[0].rows[2].winRateRank, 2.5);
  EXPECT_NEAR(tied[0].spearman, 1, 1e-12);
  EXPECT_NE(DifficultyRank::lines(tied).find("no row out of line"), std::string::npos);
}

RowGames outcomes(const std::string& wins) {
  RowGames row{"greedy", 2, 0, 79, {}};
  for (size_t k = 0; k < wins.size(); ++k) {
    GameRecord g = game(wins[k] == '1' ? GameEnd::Won : GameEnd::Full, 0, 10, "1");
    g.seed = 1000 + k;
    row.games.push_back(g);
  }
  return row;
}

TEST(RowComparison, PairsTheGamesOfTheSameSeeds) {
  RowComparison same = RowComparison::of(outcomes("1100101"), outcomes("1100101"));
  EXPECT_EQ(same.difference, 0);
  EXPECT_EQ(same.low, 0);
  EXPECT_EQ(same.high, 0);
  // Two games of ten won more, none less: +20 points, the interval from
  // the ten differences (variance (2 − 10 × 0.2²) / 9 = 16 / 90).
  RowComparison better = RowComparison::of(outcomes("1100000000"), outcomes("1111000000"));
  EXPECT_DOUBLE_EQ(better.winRate, 0.2);
  EXPECT_DOUBLE_EQ(better.comparedWinRate, 0.4);
  EXPECT_DOUBLE_EQ(better.difference, 0.2);
  EXPECT_NEAR(better.high - better.difference, better.difference - better.low, 1e-12);
  EXPECT_NEAR(better.difference - better.low, 1.959963984540054 * std::sqrt(16.0 / 9 / 100), 1e-12);
  // Games of other seeds are no pair.
  RowGames other = outcomes("1100000000");
  other.games[3].seed = 7;
  EXPECT_THROW(RowComparison::of(outcomes("1100000000"), other), std::invalid_argument);
}

TEST(ObjectiveTuner, FindsTheDifficultyNearestTheLine) {
  // Rows whose rate falls with the objective as 1 − objective / 200: the
  // tuner must find, for each row's target, the difficulty nearest it.
  std::vector<PlaytestLevel> levels = {carriedLevels()[0], carriedLevels()[4], carriedLevels()[12]};
  int passes = 0;
  auto rateAt = [](int objective) { return std::clamp(1 - objective / 200.0, 0.0, 1.0); };
  ObjectiveTuner::Play play = [&](const std::vector<PlaytestLevel>& asked,
                                  std::vector<double>& out) {
    ++passes;
    out.clear();
    for (const PlaytestLevel& l : asked) out.push_back(rateAt(l.objective));
    return true;
  };
  std::vector<TunedRow> tuned;
  ASSERT_TRUE(ObjectiveTuner::tune(levels, 0.8, 0.4, play, tuned));
  ASSERT_EQ(tuned.size(), 3u);
  EXPECT_LE(passes, 10);
  double targets[] = {0.8, 0.6, 0.4};
  for (size_t k = 0; k < 3; ++k) {
    const TunedRow& r = tuned[k];
    EXPECT_DOUBLE_EQ(r.target, targets[k]);
    EXPECT_TRUE(r.reachable);
    EXPECT_EQ(r.proposedObjective, PlaytestGame::objectiveAt(levels[k], r.proposedDifficulty));
    EXPECT_DOUBLE_EQ(r.reached, rateAt(r.proposedObjective));
    // No other difficulty comes nearer the target.
    for (int d = -10; d <= 100; ++d)
      EXPECT_LE(std::abs(r.reached - r.target),
                std::abs(rateAt(PlaytestGame::objectiveAt(levels[k], d)) - r.target) + 1e-12)
          << "row " << r.row << " difficulty " << d;
  }
  EXPECT_LT(ObjectiveTuner::tolerance(tuned), 0.05);
  // A target no difficulty reaches is said to be out of reach.
  ASSERT_TRUE(ObjectiveTuner::tune({levels[0]}, 0.99, 0.99, play, tuned));
  EXPECT_FALSE(tuned[0].reachable);
  EXPECT_EQ(tuned[0].proposedDifficulty, -10);
  // A stopped pass stops the tuning.
  ObjectiveTuner::Play stopped = [](auto&, auto&) { return false; };
  EXPECT_FALSE(ObjectiveTuner::tune(levels, 0.8, 0.4, stopped, tuned));
}

TEST(ObjectiveTuner, ChangesOnlyTheTunedRowsDifficulty) {
  std::string text =
      "LEVEL\tMAP\tDIFFICULTY\tNOTE\r\n"
      "0\t1,1_1,1\t-7\tfirst\r\n"
      "1\t1,1_1,1\t5\t\r\n"
      "\r\n"
      "1\tafter the end\t5\tkept\n";
  TunedRow r;
  r.row = 1;
  r.proposedDifficulty = 12;
  EXPECT_EQ(ObjectiveTuner::withDifficulties(text, {r}),
            "LEVEL\tMAP\tDIFFICULTY\tNOTE\r\n"
            "0\t1,1_1,1\t-7\tfirst\r\n"
            "1\t1,1_1,1\t12\t\r\n"
            "\r\n"
            "1\tafter the end\t5\tkept\n");
}

}  // namespace
