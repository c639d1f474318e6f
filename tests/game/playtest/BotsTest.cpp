// The simulated players: what counts as a legal move, what each bot prefers,
// that over many seeds and every row they only make moves the rules take,
// and that the greedy player beats the random one where it must.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/playtest/Bot.h"
#include "game/playtest/GreedyBot.h"
#include "game/playtest/PlainBoard.h"
#include "game/playtest/PlaytestFixture.h"
#include "game/playtest/PlaytestReport.h"
#include "platform/random/Random.h"

namespace {

TEST(BoardState, LegalMovesJoinTwoNumbersOrTwoStarsSideBySide) {
  struct Case {
    const char* picture;
    int moves;  // each pair counts both ways
  };
  for (auto c : {Case{"12", 2}, Case{"1*", 0}, Case{"**", 2}, Case{"1./.1", 0},
                 Case{"*5/5*", 0},  // diagonal neighbours never merge
                 Case{"1#1", 0},    // nor across a hole
                 Case{"99/99", 8},  // 9 + 9 keeps 8: still a merge
                 Case{"...", 0}, Case{"*1*", 0}}) {
    BoardState s = stateOf(c.picture);
    EXPECT_EQ(int(s.legalMoves().size()), c.moves) << c.picture;
    for (const Move& m : s.legalMoves()) EXPECT_TRUE(s.isLegal(m)) << c.picture;
  }
  BoardState s = stateOf("12/3.");
  EXPECT_FALSE(s.isLegal({0, 0, 1, 1}));  // diagonal
  EXPECT_FALSE(s.isLegal({0, 1, 1, 1}));  // onto an empty cell
  EXPECT_FALSE(s.isLegal({1, 0, 2, 0}));  // off the board
  EXPECT_TRUE(s.isLegal({0, 1, 0, 0}));   // 3 up onto 1
}

// The bots' legal moves are the moves the board's rules take: on boards of
// every kind, each drag from a tile onto a neighbour is tried on a copy
// through the rules, and the rules take exactly the moves legalMoves lists.
// A change to BoardRules::takesMove shows in both at once.
TEST(BoardState, LegalMovesAreTheMovesTheRulesTake) {
  Random random(5);
  const char cells[] = "#.123456789*";
  int taken = 0, refused = 0;
  for (int board = 0; board < 300; ++board) {
    std::string picture;
    for (int j = 0; j < 3; ++j) {
      if (j) picture += '/';
      for (int i = 0; i < 4; ++i) picture += cells[random.below(12)];
    }
    BoardState s = stateOf(picture);
    std::vector<Move> legal = s.legalMoves();
    for (int i = 0; i < s.width; ++i)
      for (int j = 0; j < s.height; ++j)
        for (auto [di, dj] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}}) {
          Move m{i, j, i + di, j + dj};
          if (s.at(i, j) <= 0 || s.at(m.toI, m.toJ) < 0) continue;
          PlainBoard copy(s, random);
          bool took = copy.play(m);
          bool listed = std::find(legal.begin(), legal.end(), m) != legal.end();
          EXPECT_EQ(took, listed) << picture << ": " << s.at(i, j) << " onto "
                                  << s.at(m.toI, m.toJ);
          EXPECT_EQ(took, s.isLegal(m)) << picture;
          (took ? taken : refused)++;
        }
  }
  EXPECT_GT(taken, 100);
  EXPECT_GT(refused, 100);
}

TEST(BoardState, LegalMovesComeInTheirFixedOrder) {
  // Column by column from the left, each from the top; right, below, left, above.
  BoardState s = stateOf("12/34");
  std::vector<Move> expected = {{0, 0, 1, 0}, {0, 0, 0, 1}, {0, 1, 1, 1}, {0, 1, 0, 0},
                                {1, 0, 1, 1}, {1, 0, 0, 0}, {1, 1, 0, 1}, {1, 1, 1, 0}};
  EXPECT_EQ(s.legalMoves(), expected);
}

TEST(GreedyBot, TakesAStarPairThenATenThenTheLargestKept) {
  struct Case {
    const char* picture;
    Move expected;
  };
  for (auto c : {Case{"37**", {2, 0, 3, 0}},      // the explosion before the ten
                 Case{"3719", {0, 0, 1, 0}},      // 3 + 7 makes a star
                 Case{"45.81", {0, 0, 1, 0}},     // 4 + 5 keeps 9, 8 + 1 also 9: the first
                 Case{"11.27", {3, 0, 4, 0}},     // 2 + 7 keeps 9 over 1 + 1
                 Case{"99.12", {0, 0, 1, 0}}}) {  // 9 + 9 keeps 8 over 1 + 2
    GreedyBot bot;
    EXPECT_EQ(bot.choose(stateOf(c.picture)), c.expected) << c.picture;
  }
}

// Every bot on every row over many seeds: each move it chooses is checked
// here, on the board as the bot saw it, and then played through the rules,
// which must take it and change the board as a merge or an explosion does.
TEST(Bots, MakeOnlyLegalMovesOnEveryRow) {
  const auto& levels = carriedLevels();
  ASSERT_EQ(levels.size(), 31u);
  int games = 0, moves = 0, explosions = 0;
  for (const std::string& name : Bot::names()) {
    int seeds = name == "lookahead" ? 3 : 12;
    for (const PlaytestLevel& level : levels) {
      for (int k = 0; k < seeds; ++k) {
        uint64_t seed = PlaytestGame::seedOf(99, level.row, k);
        auto bot = Bot::make(name, seed);
        PlainBoard board(level.grid, level.objective, seed);
        board.start();
        while (!board.ended() && board.moves() < 500) {
          ASSERT_TRUE(board.ready());
          BoardState before = board.state();
          if (before.legalMoves().empty()) break;
          Move m = bot->choose(before);
          int a = before.at(m.i, m.j), b = before.at(m.toI, m.toJ);
          ASSERT_EQ(std::abs(m.i - m.toI) + std::abs(m.j - m.toJ), 1)
              << name << " row " << level.row << " on " << before.picture();
          ASSERT_TRUE((a >= 1 && a <= 9 && b >= 1 && b <= 9) || (a == 10 && b == 10))
              << name << " moved " << a << " onto " << b << " on " << before.picture();
          int explosionsBefore = board.explosions();
          ASSERT_TRUE(board.play(m)) << name << " row " << level.row;
          int gained = board.currentScore() - before.score;
          if (a == 10) {  // ten for each star of the chain
            ASSERT_GT(board.explosions(), explosionsBefore);
            ASSERT_EQ(gained, 10 * (board.explosions() - explosionsBefore));
          } else {  // a merge scores one
            ASSERT_EQ(board.explosions(), explosionsBefore);
            ASSERT_EQ(gained, 1);
          }
          ++moves;
        }
        explosions += board.explosions();
        ++games;
      }
    }
  }
  EXPECT_EQ(games, 31 * (12 + 12 + 3));
  EXPECT_GT(moves, games * 5);
  EXPECT_GT(explosions, 0);
}

// The first game's row (row 0, objective 40) must not be out of a greedy
// player's reach while a random one loses it; the lookahead player, which
// sees what the greedy one sees and more, does better still.
TEST(Bots, GreedyBeatsRandomOnTheFirstGamesRow) {
  const PlaytestLevel& level = carriedLevels()[0];
  std::map<std::string, RowSummary> results;
  for (const std::string& name : Bot::names()) {
    RowGames row{name, level.row, level.difficulty, level.objective, {}};
    for (int k = 0; k < (name == "lookahead" ? 100 : 300); ++k)
      row.games.push_back(PlaytestGame::play(level, PlaytestGame::seedOf(7, 0, k), name));
    results[name] = PlaytestReport::summarize(row);
  }
  EXPECT_GT(results["greedy"].low, results["random"].high)
      << results["greedy"].winRate << " against " << results["random"].winRate;
  EXPECT_GT(results["lookahead"].low, results["greedy"].high)
      << results["lookahead"].winRate << " against " << results["greedy"].winRate;
}

}  // namespace
