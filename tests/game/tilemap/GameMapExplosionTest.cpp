#include <gtest/gtest.h>

#include "game/tilemap/BoardFixture.h"

namespace {
constexpr double LAND = GameMap::MOVE_TIME;
constexpr double REACH = GameMap::EXPLOSION_REACH_TIME;
constexpr double NEXT = GameMap::EXPLOSION_TIME;

// The star whose explosion is under way: its picture is hidden, its value not yet gone.
std::string explodingStar(BoardFixture& board) {
  std::string found;
  for (auto& t : board.map().tiles())
    if (t->value() == 10 && !t->starShown()) found += t->name + " ";
  return found;
}
}  // namespace

TEST(BoardExplosion, TheNeighbourhoodGoesTwoTenthsAfterTheStart) {
  BoardFixture board("1,1,1_1,1,1_1,1,1");
  board.fill("**3/4.5/..*");
  board.drag(0, 0, Right);
  board.at(LAND + REACH - 0.001);
  EXPECT_EQ(board.picture(), ".*3/4.5/..*");
  board.at(LAND + REACH);
  // Numbered neighbours, diagonal ones included, and the star itself empty;
  // (2, 2) is two cells away and untouched.
  EXPECT_EQ(board.picture(), ".../.../..*");
  EXPECT_EQ(board.score(), 10);
  board.at(LAND + NEXT);
  EXPECT_EQ(board.score(), 10);  // nothing else exploded
  EXPECT_TRUE(board.map().canClick);
  EXPECT_EQ(board.nonEmpty(), 3);  // the far star and the chain's two spawns
}

TEST(BoardExplosion, QueuedStarsExplodeOnceEachInNeighbourhoodOrder) {
  BoardFixture board("1,1,1_1,1,1_1,1,1");
  board.fill("**3/4**/5**");
  board.drag(1, 0, Down);  // onto (1, 1)
  // (1, 1) finds, in order: right (2, 1), right-below (2, 2), below (1, 2),
  // left-above (0, 0). (1, 2) and (2, 2) neighbour later explosions too.
  const std::vector<std::string> order = {"1_1 ", "2_1 ", "2_2 ", "1_2 ", "0_0 "};
  for (size_t k = 0; k < order.size(); ++k) {
    board.at(LAND + NEXT * k + 0.001);
    EXPECT_EQ(explodingStar(board), order[k]) << "explosion " << k;
    EXPECT_EQ(board.score(), 10 * int(k + 1));
    EXPECT_FALSE(board.map().canClick);
  }
  board.at(LAND + NEXT * order.size() - 0.001);
  EXPECT_EQ(board.nonEmpty(), 0);
  EXPECT_EQ(board.cues, std::vector<std::string>(5, "sndExplosion"));
  for (size_t k = 0; k < order.size(); ++k) EXPECT_NEAR(board.cueTimes[k], LAND + NEXT * k, 1e-9);

  // The chain emptied the board: the first spawn anywhere, the second next to it.
  board.at(LAND + NEXT * order.size());
  EXPECT_EQ(board.score(), 50);
  EXPECT_TRUE(board.map().canClick);
  std::vector<std::shared_ptr<Tile>> placed;
  for (auto& t : board.map().tiles())
    if (t->value() > 0) placed.push_back(t);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(std::abs(placed[0]->i - placed[1]->i) + std::abs(placed[0]->j - placed[1]->j), 1);
}

TEST(BoardExplosion, TheEndCheckRunsBeforeTheChainsSpawns) {
  // Only (1, 1) and (1, 2) are within reach; the chain leaves them empty
  // and its two spawns fill them.
  BoardFixture board("0,0,0_0,1,0_0,1,0_1,1,1");
  board.fill("###/#*#/#*#/345");
  board.drag(1, 2, Up).at(LAND + NEXT);
  EXPECT_EQ(board.picture().find('.'), std::string::npos) << board.picture();
  EXPECT_EQ(board.endGames(), 0);
  EXPECT_TRUE(board.map().canClick);

  // The next move that lands checks again.
  board.move(0, 3, Right).wait(LAND);
  EXPECT_EQ(board.endGames(), 1);
}

TEST(BoardExplosion, AChainPastTheObjectiveEndsTheGameWhenItIsOver) {
  BoardFixture board("1,1,1_1,1,1_1,1,1");
  board.host().objective = 15;
  board.fill("**./..*/...");
  board.drag(0, 0, Right);
  board.at(LAND + 2 * NEXT - 0.001);
  EXPECT_EQ(board.score(), 20);
  EXPECT_EQ(board.endGames(), 0);
  board.at(LAND + 2 * NEXT);
  EXPECT_EQ(board.endGames(), 1);
  EXPECT_EQ(board.nonEmpty(), 0);  // no spawns once the game is over
  EXPECT_FALSE(board.map().canClick);
}
