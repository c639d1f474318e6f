// What protects the board from rule steps that come due at the wrong
// moment: a forced tutorial tile against a shuffled value still flying to
// its cell, and a finished game against shuffles that come due afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/tilemap/BoardFixture.h"

namespace {

TEST(BoardGuard, AForcedTileIsNeverOverwrittenByAShuffledValueLanding) {
  BoardFixture board("1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1");
  board.fill("35../..../..../....");
  board.map().shuffleAll();
  std::shared_ptr<Tile> target;
  for (auto& t : board.map().tiles())
    if (t->isLocked) target = t;
  ASSERT_TRUE(target);
  board.map().addTile(target->i, target->j, 7);
  EXPECT_FALSE(target->isLocked);
  EXPECT_EQ(board.map().heldValue(*target), 7);
  board.wait(GameMap::SHUFFLE_BUTTON_TIME);
  EXPECT_EQ(target->value(), 7) << "the forced value stays";
  // The shuffled value lands in another cell: nothing is lost on a board with room.
  EXPECT_EQ(board.nonEmpty(), 3);
  std::vector<int> held;
  for (int v : board.values())
    if (v) held.push_back(v);
  std::sort(held.begin(), held.end());
  EXPECT_EQ(held, (std::vector<int>{3, 5, 7}));
}

TEST(BoardGuard, AfterTheEndNoShuffleRuns) {
  // The deadlock's shuffle comes due 1.5 s after its message.
  BoardFixture deadlock("2,1,2");
  deadlock.fill("*.*");
  Random::main().seed(9);
  deadlock.map().addTile(-1, -1, -1, true);
  ASSERT_EQ(deadlock.messages, 1);
  deadlock.map().gameEnded = true;
  deadlock.wait(GameMap::DEADLOCK_MESSAGE_TIME + GameMap::SHUFFLE_BUTTON_TIME);
  EXPECT_EQ(deadlock.picture(), "*.*");
  EXPECT_EQ(deadlock.buttonEnables(), 0);

  // A shuffle waiting for a move to land, and one asked for after the end.
  BoardFixture waiting("1,1,1,1");
  waiting.fill("12.4");
  waiting.move(0, 0, Right);
  waiting.map().shuffleAll();
  waiting.map().gameEnded = true;
  waiting.wait(GameMap::MOVE_TIME + 0.01);
  waiting.map().shuffleAll();
  waiting.wait(2);
  for (auto& t : waiting.map().tiles()) EXPECT_FALSE(t->isLocked);
  EXPECT_EQ(waiting.buttonEnables(), 0);
  EXPECT_EQ(waiting.value(1, 0), 3);

  // A rewarded continue gives the board back: shuffles run again.
  waiting.map().gameEnded = false;
  waiting.map().shuffleAll();
  waiting.wait(GameMap::SHUFFLE_BUTTON_TIME);
  EXPECT_EQ(waiting.buttonEnables(), 1);
}

}  // namespace
