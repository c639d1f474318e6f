/*
 * Checks the shuffle from the moment it takes the values off the board until the last one lands
 * and the button is enabled again. During the flight the destination cells are empty and locked,
 * so the tests follow progress by counting locked cells and compare the sorted values before and
 * after. Several tests ask for a shuffle during a slide, a chain or another shuffle, and expect it
 * to start only when that has ended. Others fix the seed of the shared random source, or run many
 * seeds, to pin down the search for an arrangement.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/tilemap/BoardFixture.h"

namespace {

// Sorting drops the positions, so two boards compare equal when they hold the same values with the
// same repeats, wherever these lie.
std::vector<int> sortedValues(BoardFixture& board) {
  std::vector<int> v;
  for (int x : board.values())
    if (x > 0) v.push_back(x);
  std::sort(v.begin(), v.end());
  return v;
}

int lockedCells(BoardFixture& board) {
  int n = 0;
  for (auto& t : board.map().tiles()) n += t->isLocked;
  return n;
}

bool hasMergeablePair(BoardFixture& board) {
  for (auto& t : board.map().tiles()) {
    // Looking only right and down is enough: the left and upper neighbours meet this cell in their
    // own turn.
    for (auto [di, dj] : {std::pair{1, 0}, {0, 1}}) {
      auto n = board.tile(t->i + di, t->j + dj);
      if (!n || t->value() == 0 || n->value() == 0) continue;
      // Two numbers merge and so do two stars, but a star and a number do not.
      if ((t->value() < 10 && n->value() < 10) || (t->value() == 10 && n->value() == 10))
        return true;
    }
  }
  return false;
}

}  // namespace

TEST(BoardShuffle, ValuesFlyAndLandBetweenPointEightFiveAndOnePointThreeFive) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    BoardFixture board("1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1", BoardFixture::Cleared, false, seed);
    board.fill("5*3./.7../..*./9...");
    auto before = sortedValues(board);
    board.map().shuffleAll();
    EXPECT_EQ(board.nonEmpty(), 0);
    // The six values have already been given their destinations, and those cells stay locked until
    // their value arrives.
    EXPECT_EQ(lockedCells(board), 6);
    EXPECT_TRUE(board.map().canClick);

    board.at(GameMap::SHUFFLE_FIRST_LANDING - 0.001);
    EXPECT_EQ(lockedCells(board), 6);
    EXPECT_EQ(board.nonEmpty(), 0);
    board.at(GameMap::SHUFFLE_FIRST_LANDING + GameMap::SHUFFLE_LANDING_SPREAD);
    EXPECT_EQ(lockedCells(board), 0);
    EXPECT_EQ(sortedValues(board), before) << "seed " << seed;

    board.at(GameMap::SHUFFLE_BUTTON_TIME - 0.001);
    EXPECT_EQ(board.buttonEnables(), 0);
    board.at(GameMap::SHUFFLE_BUTTON_TIME);
    EXPECT_EQ(board.buttonEnables(), 1);
  }
}

TEST(BoardShuffle, TheLandingsSpreadOverHalfASecond) {
  std::map<int, int> byTenth;  // landings per tenth of a second after 0.8 s
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    BoardFixture board("1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1", BoardFixture::Cleared, false, seed);
    board.fill("5*3./.7../..*./9...");
    board.map().shuffleAll();
    int waiting = 6;
    for (double t = 0.8; t < 1.4; t += 0.1) {
      board.at(t + 0.1);
      int now = lockedCells(board);
      // Rounding keeps the small errors of repeatedly adding 0.1 from moving a count into the
      // wrong tenth. Key 8 holds the landings from 0.8 to 0.9 s.
      byTenth[int(t * 10 + 0.5)] += waiting - now;
      waiting = now;
    }
  }
  // Uniform over 0.85–1.35: half a tenth's share in the first and last tenths.
  int total = 0;
  for (auto [tenth, n] : byTenth) total += n;
  EXPECT_EQ(total, 40 * 6);
  // The 240 landings over half a second average 48 in a full tenth and 24 in a half one, so the
  // limits of 30 and 10 leave room for chance.
  for (int tenth : {9, 10, 11, 12}) EXPECT_GT(byTenth[tenth], 30) << tenth;
  for (int tenth : {8, 13}) EXPECT_GT(byTenth[tenth], 10) << tenth;
}

TEST(BoardShuffle, TheArrangementKeptHasAMergeablePair) {
  // One pair of the three can merge; most random arrangements keep it apart.
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    BoardFixture board("1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1", BoardFixture::Cleared, false, seed);
    board.fill("*.../..3./..../7...");
    board.map().shuffleAll();
    // Two seconds is past the last possible landing at 1.35 s, so the whole arrangement is on the
    // board.
    board.wait(2);
    ASSERT_EQ(sortedValues(board), (std::vector<int>{3, 7, 10}));
    EXPECT_TRUE(hasMergeablePair(board)) << "seed " << seed << ": " << board.picture();
  }
}

TEST(BoardShuffle, BoardsWithNoAcceptableArrangementKeepTheLastOneDrawn) {
  // An empty board, a lone number, a star with one number and a lone star can never hold a
  // mergeable pair. The search has to give up, and the values must still land and the button come
  // back.
  for (const char* picture : {"..../..../..../....", "..../.5../..../....", "*.../..../..../...5",
                              "*.../..../..../...."}) {
    BoardFixture board;
    board.fill(picture);
    auto before = sortedValues(board);
    board.map().shuffleAll();
    board.wait(2);
    EXPECT_EQ(sortedValues(board), before) << picture;
    EXPECT_EQ(board.buttonEnables(), 1) << picture;
    EXPECT_EQ(lockedCells(board), 0) << picture;
  }
}

TEST(BoardShuffle, ALoneTileIsPlacedByTheHundredthArrangement) {
  BoardFixture board;
  board.fill("..../.5../..../....");
  // Seeding after the board is filled makes the shuffle's first draw the first of this seed, which
  // the replay below depends on.
  Random::main().seed(21);
  board.map().shuffleAll();
  // Each arrangement of one value on a board without holes takes two draws.
  Random replay(21);
  // The 99 rejected arrangements use 198 draws, so the next two are the column and row of the
  // hundredth.
  for (int k = 0; k < 2 * 99; ++k) replay.next();
  int i = replay.below(4), j = replay.below(4);
  replay.next();  // the landing's delay
  // Equal next draws show that the shuffle took exactly 201: two for each of a hundred
  // arrangements and one for the delay.
  EXPECT_EQ(Random::main().next(), replay.next());
  board.wait(2);
  EXPECT_EQ(board.value(i, j), 5);
}

TEST(BoardShuffle, WaitsForASlidingMoveToLand) {
  BoardFixture board;
  board.fill("46../..../..../...2");
  // The slide is still under way when the shuffle is asked for, so the 4 and 6 must stay in place
  // until they merge into a star.
  board.move(0, 0, Right).wait(0.1);
  board.map().shuffleAll();
  EXPECT_EQ(board.picture(), "46../..../..../...2");
  board.at(GameMap::MOVE_TIME);
  EXPECT_EQ(board.score(), 1);  // the move merged the real values, then the shuffle ran
  EXPECT_EQ(board.nonEmpty(), 0);
  EXPECT_EQ(lockedCells(board), 4);  // the star, the 2 and the two spawns
  board.wait(2);
  EXPECT_EQ(board.nonEmpty(), 4);
  auto after = sortedValues(board);
  EXPECT_EQ(std::count(after.begin(), after.end(), 10), 1);
  EXPECT_EQ(board.buttonEnables(), 1);
}

TEST(BoardShuffle, ADeadlockShuffleComingDueDuringASlideWaitsForIt) {
  BoardFixture board("2,1,2_0,0,0_1,1,0");
  board.fill("*.*/###/46#");
  board.map().addTile(-1, -1, -1, true);  // only the cell between the stars: deadlock
  ASSERT_EQ(board.messages, 1);
  // The shuffle falls due in the middle of this slide, which starts at 1.4 s and ends MOVE_TIME
  // later.
  board.at(1.4).move(0, 2, Right);
  board.at(GameMap::DEADLOCK_MESSAGE_TIME);
  EXPECT_EQ(lockedCells(board), 0);
  EXPECT_EQ(board.picture(), "*.*/###/46#");
  board.at(1.4 + GameMap::MOVE_TIME);
  EXPECT_EQ(board.score(), 1);  // 4 + 6 merged, then the shuffle took every value
  EXPECT_EQ(board.nonEmpty(), 0);
  // The two old stars and the one made from 4 + 6 are certain; spawns after the merge may add to
  // them.
  EXPECT_GE(lockedCells(board), 3);
  board.wait(6);  // a spawn after the merge may deadlock too, and shuffle again
  auto after = sortedValues(board);
  EXPECT_GE(std::count(after.begin(), after.end(), 10), 3);
}

TEST(BoardShuffle, WaitsForAChainToEnd) {
  BoardFixture board;
  board.fill("**3./..../..../...5");
  board.drag(0, 0, Right).at(0.5);
  board.map().shuffleAll();
  board.at(GameMap::MOVE_TIME + GameMap::EXPLOSION_TIME - 0.001);
  EXPECT_EQ(lockedCells(board), 0);
  EXPECT_EQ(board.value(3, 3), 5);
  board.at(GameMap::MOVE_TIME + GameMap::EXPLOSION_TIME);
  // The two stars are spent and the 3 beside them is blown away, so only these three values are
  // left to shuffle.
  EXPECT_EQ(lockedCells(board), 3);  // the 5 and the chain's two spawns
  EXPECT_EQ(board.nonEmpty(), 0);
  board.wait(2);
  EXPECT_EQ(board.nonEmpty(), 3);
  EXPECT_EQ(board.score(), 10);
}

TEST(BoardShuffle, ASecondShuffleWaitsForTheFirstToLand) {
  BoardFixture board;
  board.fill("5*3./.7../..../....");
  auto before = sortedValues(board);
  board.map().shuffleAll();
  board.map().shuffleAll();
  bool landed = false;
  double second = 0;
  for (int k = 1; k <= 150 && !second; ++k) {
    board.at(k * 0.01);
    // A count below four shows that the first shuffle has begun to land. Only after that does a
    // return to four mean that the second has taken the values; without the flag, the first flight
    // itself would match.
    if (lockedCells(board) < 4) landed = true;
    if (landed && lockedCells(board) == 4) second = k * 0.01;
  }
  // The second starts with the first's last landing, and so takes every value.
  EXPECT_GE(second, GameMap::SHUFFLE_FIRST_LANDING);
  // The extra 0.01 s is one polling step, the most by which the loop can notice the start late.
  EXPECT_LE(second, GameMap::SHUFFLE_FIRST_LANDING + GameMap::SHUFFLE_LANDING_SPREAD + 0.01);
  EXPECT_EQ(board.nonEmpty(), 0);
  board.wait(5);
  EXPECT_EQ(sortedValues(board), before);
  EXPECT_EQ(board.buttonEnables(), 2);
}

TEST(BoardShuffle, CellsWaitingForTheirValueTakeNoSpawnAndNoMove) {
  BoardFixture board;
  board.fill("5*3./.7../.2../.9..");
  auto shuffled = sortedValues(board);
  // One cell is left selected and another pressed, so that the checks below show the shuffle
  // clearing both.
  board.tap(0, 0);
  board.press(2, 0);
  board.map().shuffleAll();
  EXPECT_EQ(board.map().selectedTile(), nullptr);
  EXPECT_FALSE(board.tile(0, 0)->selected());
  EXPECT_EQ(board.map().pressedTile(), nullptr);

  for (int k = 0; k < 10; ++k) {
    board.map().addTile();
    for (auto& t : board.map().tiles()) EXPECT_TRUE(!t->isLocked || t->value() == 0) << t->name;
  }
  // Six of the sixteen cells are waiting, which leaves ten for the ten spawns.
  EXPECT_EQ(board.nonEmpty(), 10);  // every cell not waiting took one spawn

  // A cell holding a value next to one still waiting: the waiting one is no target.
  bool tried = false;
  for (int step = 0; step < 60 && !tried; ++step) {
    board.wait(0.01);
    for (auto& t : board.map().tiles()) {
      if (t->isLocked || t->value() == 0 || tried) continue;
      for (auto [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        auto n = board.tile(t->i + di, t->j + dj);
        if (!n || !n->isLocked) continue;
        board.tap(t->i, t->j).tap(n->i, n->j);
        // No move has begun and the first cell is still selected, so the tap on the waiting cell
        // was ignored.
        EXPECT_TRUE(board.map().canClick);
        EXPECT_EQ(board.map().selectedTile(), t);
        board.tap(t->i, t->j);  // deselect
        tried = true;
        break;
      }
    }
  }
  EXPECT_TRUE(tried);
  board.wait(2);
  EXPECT_EQ(board.nonEmpty(), 16);
  auto all = sortedValues(board);
  // The spawns add values of their own, so the shuffled ones need only be contained in the result.
  // The check needs both lists sorted, and it respects repeats.
  EXPECT_TRUE(std::includes(all.begin(), all.end(), shuffled.begin(), shuffled.end()));
}

TEST(BoardShuffle, LandedCellsCanBePlayedWhileOthersFly) {
  BoardFixture board;
  // With nothing but ones on the board, whichever neighbours land first can merge, and the result
  // is known to be 2.
  board.fill("1111/1111/..../....");
  board.map().shuffleAll();
  std::shared_ptr<Tile> destination;
  for (int k = 0; k < 140 && !destination; ++k) {
    board.wait(0.01);
    for (auto& t : board.map().tiles()) {
      auto n = board.tile(t->i + 1, t->j);
      // Once a move is made, the rest of the scan is skipped, so a second pair is not tapped
      // during the slide.
      if (destination || !n || t->value() == 0 || n->value() == 0) continue;
      board.tap(t->i, t->j).tap(n->i, n->j);
      destination = n;
    }
  }
  ASSERT_NE(destination, nullptr);
  EXPECT_FALSE(board.map().canClick);
  EXPECT_GT(lockedCells(board), 0);
  board.wait(GameMap::MOVE_TIME);
  EXPECT_EQ(destination->value(), 2);
  EXPECT_EQ(board.score(), 1);
}
