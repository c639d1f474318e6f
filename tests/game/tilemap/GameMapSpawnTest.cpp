/*
 * Checks where a spawned tile goes, which values it takes and what happens when no cell is
 * acceptable. Placement is tested by counting many spawns, and the retry limits by seeding the
 * shared random source and counting the draws used. A spawn flagged as the last tile is stricter
 * about stars, and the later tests follow it through its hundredth and two hundredth failed draws
 * to a relaxed rule, a deadlock message or a shuffle.
 */
#include <gtest/gtest.h>

#include <map>

#include "game/tilemap/BoardFixture.h"

namespace {

// Spawns one tile on a board reset to `picture` each time, counting where it lands.
std::map<std::string, int> spawnMany(BoardFixture& board, const char* picture, int runs,
                                     bool lastTile, std::map<int, int>* values = nullptr) {
  std::map<std::string, int> where;
  for (int r = 0; r < runs; ++r) {
    // Clearing first removes the previous run's spawn even where the picture names no cells, as
    // with "".
    for (auto& t : board.map().tiles()) t->setValue(0);
    board.fill(picture);
    auto before = board.values();
    board.map().addTile(-1, -1, -1, lastTile);
    auto after = board.values();
    for (size_t k = 0; k < after.size(); ++k) {
      if (after[k] == before[k]) continue;
      // The values and the tile list share one order, so the index of the changed value also finds
      // the cell's name.
      ++where[board.map().tiles()[k]->name];
      if (values) ++(*values)[after[k]];
    }
  }
  return where;
}

// Whether the main source now gives what a fresh source of that seed gives after `draws` draws.
bool consumed(uint64_t seed, int draws) {
  Random replay(seed);
  for (int k = 0; k < draws; ++k) replay.next();
  // The comparison itself takes a draw from the main source, so it gives a true answer only once
  // after each seeding.
  return Random::main().next() == replay.next();
}

}  // namespace

TEST(BoardSpawn, GoesNextToATileUniformlyWithValuesOneToNine) {
  BoardFixture board("1,1,1_1,1,1_1,1,1");
  std::map<int, int> values;
  // The 4000 spawns average 1000 for each of four sides and about 444 for each of nine values. The
  // corners touch the 5 only diagonally, so they get none.
  auto where = spawnMany(board, ".../.5./...", 4000, false, &values);
  for (const char* corner : {"0_0", "2_0", "0_2", "2_2"}) EXPECT_EQ(where[corner], 0) << corner;
  for (const char* side : {"1_0", "0_1", "2_1", "1_2"}) {
    EXPECT_GT(where[side], 850) << side;
    EXPECT_LT(where[side], 1150) << side;
  }
  EXPECT_EQ(values.size(), 9u);
  for (auto [v, n] : values) {
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 9);
    EXPECT_GT(n, 330) << v;
    EXPECT_LT(n, 560) << v;
  }
}

TEST(BoardSpawn, TheLastTileDoesNotCountAStarAsANeighbour) {
  BoardFixture board("1,1,1,1");
  // An ordinary spawn accepts a star as neighbour, so both empty cells share the runs. The last
  // tile must go beside the 3.
  auto plain = spawnMany(board, "*..3", 2000, false);
  EXPECT_GT(plain["1_0"], 850);
  EXPECT_GT(plain["2_0"], 850);
  auto last = spawnMany(board, "*..3", 500, true);
  EXPECT_EQ(last["2_0"], 500);
  EXPECT_EQ(board.messages, 0);
}

TEST(BoardSpawn, OnAnEmptyBoardAnyCellIsEquallyLikely) {
  BoardFixture board("1,0_1,1");
  auto where = spawnMany(board, "", 3000, false);
  ASSERT_EQ(where.size(), 3u);
  for (auto [cell, n] : where) {
    EXPECT_GT(n, 850) << cell;
    EXPECT_LT(n, 1150) << cell;
  }
}

TEST(BoardSpawn, AFullBoardTakesNothing) {
  BoardFixture board("1,1_1,1");
  board.fill("12/34");
  Random::main().seed(5);
  board.map().addTile();
  EXPECT_EQ(board.picture(), "12/34");
  // A full board is noticed before anything is drawn.
  EXPECT_TRUE(consumed(5, 0));
}

TEST(BoardSpawn, AStarPairLetsTheLastTileGoNextToAStarAtTheHundredthDraw) {
  BoardFixture board("2,2,1");
  // The only empty cell touches just a star, so a hundred draws are refused. The two adjacent
  // stars still give the player a move, so the rule is relaxed instead of a deadlock being
  // declared.
  board.fill("**.");
  Random::main().seed(9);
  board.map().addTile(-1, -1, -1, true);
  EXPECT_GT(board.value(2, 0), 0);
  EXPECT_LT(board.value(2, 0), 10);
  EXPECT_TRUE(consumed(9, 100 + 1 + 1 + 1))
      << "100 failed draws, the 101st, the value, the new tile's growth delay";
  EXPECT_EQ(board.messages, 0);
}

TEST(BoardSpawn, WithoutAStarPairTheHundredthDrawShowsTheMessageAndShuffles) {
  BoardFixture board("2,1,2");
  // The stars are apart and the cell between them has no other neighbour, so neither a merge nor
  // an acceptable spawn is left.
  board.fill("*.*");
  Random::main().seed(9);
  board.map().addTile(-1, -1, -1, true);
  EXPECT_EQ(board.picture(), "*.*");
  EXPECT_TRUE(consumed(9, 100));
  EXPECT_EQ(board.messages, 1);

  board.at(GameMap::DEADLOCK_MESSAGE_TIME - 0.001);
  EXPECT_EQ(board.picture(), "*.*");
  board.at(GameMap::DEADLOCK_MESSAGE_TIME);
  EXPECT_EQ(board.nonEmpty(), 0);  // the values are flying
  // The button's time counts from the start of the shuffle, not from the message.
  board.wait(GameMap::SHUFFLE_BUTTON_TIME);
  EXPECT_EQ(board.nonEmpty(), 2);
  EXPECT_EQ(board.buttonEnables(), 1);
}

TEST(BoardSpawn, TheTwoHundredthDrawShufflesAtOnceWithoutTheMessage) {
  // The star pair passes, but the one empty cell has no neighbour at all.
  BoardFixture board("2,2,0,1");
  board.fill("**#.");
  board.map().addTile(-1, -1, -1, true);
  EXPECT_EQ(board.messages, 0);
  EXPECT_EQ(board.nonEmpty(), 0);
  int locked = 0;
  for (auto& t : board.map().tiles()) locked += t->isLocked;
  EXPECT_EQ(locked, 2);
  board.wait(2);
  // Only the two stars come back: the failed spawn is dropped, not retried after the shuffle.
  EXPECT_EQ(board.nonEmpty(), 2);
}

TEST(BoardSpawn, EachDeadlockedSpawnShufflesOnce) {
  BoardFixture board("2,1,2");
  board.fill("*.*");
  board.map().addTile(-1, -1, -1, true);
  board.map().addTile(-1, -1, -1, true);
  EXPECT_EQ(board.messages, 2);
  board.wait(10);
  // Both shuffles run in turn, and ten seconds leaves time for the two of them.
  EXPECT_EQ(board.buttonEnables(), 2);
  EXPECT_EQ(board.nonEmpty(), 2);
  EXPECT_EQ(board.messages, 2);
}

TEST(BoardSpawn, ADeadlockedSpawnLetsTheRestOfTheMoveRun) {
  // After 4 + 5, one spawn goes next to the 9 or between the stars; when the
  // last-tile spawn is left with the cell between the stars, it deadlocks.
  int deadlocks = 0;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    BoardFixture board("2,1,2_0,0,0_1,1,0", BoardFixture::Cleared, false, seed);
    board.fill("*.*/###/45#");
    board.move(0, 2, Right).wait(GameMap::MOVE_TIME);
    // The first spawn took the cell between the stars, so the last one could go next to the 9 and
    // this seed has no deadlock to check.
    if (board.value(1, 0) != 0) continue;
    ++deadlocks;
    EXPECT_EQ(board.messages, 1);
    EXPECT_EQ(board.picture().substr(0, 3), "*.*");
    EXPECT_TRUE(board.map().canClick) << "the end check still ran";
    board.wait(GameMap::DEADLOCK_MESSAGE_TIME);
    EXPECT_EQ(board.nonEmpty(), 0) << "shuffled 1.5 s after the message";
  }
  // Guards against a loop that skipped nearly every seed and so proved nothing.
  EXPECT_GT(deadlocks, 3);
}

TEST(BoardSpawn, ForcedTilesGoWhereTheyAreTold) {
  BoardFixture board;
  // The arguments are column, row and value; the other tests pass -1 to leave the choice to
  // chance.
  board.map().addTile(2, 1, 1);
  board.map().addTile(3, 2, 8);
  board.map().addTile(9, 9, 4);  // no such cell
  EXPECT_EQ(board.picture(), "..../..1./...8/....");
}
