/*
 * Checks how a board is built from a map text, a ready grid or a level, and what happens to it as
 * play begins. The setup tests construct GameMap directly, so the cells hold just what the map
 * gave them. The start tests go through BoardFixture in its AsSpawned mode, where the opening
 * spawns or the tutorial's first step have already happened.
 */
#include <gtest/gtest.h>

#include "game/meta/MissionVO.h"
#include "game/tilemap/BoardFixture.h"

TEST(BoardSetup, CellCodesGiveHolesEmptyCellsStarsAndValues) {
  // Underscores part the rows and commas the columns, so the 5 that opens the second row is cell
  // (0, 1). Code 2 becomes a star, which is held as value 10.
  GameMap board(false, gridOf("0,1,2_5,1,9"));
  EXPECT_EQ(board.GRID_WIDTH, 3);
  EXPECT_EQ(board.GRID_HEIGHT, 2);
  EXPECT_EQ(board.getTile(0, 0), nullptr);
  EXPECT_EQ(board.getTile(1, 0)->value(), 0);
  EXPECT_EQ(board.getTile(2, 0)->value(), 10);
  EXPECT_EQ(board.getTile(0, 1)->value(), 5);
  EXPECT_EQ(board.getTile(2, 1)->value(), 9);
  EXPECT_TRUE(board.canClick);
}

TEST(BoardSetup, TileListRunsColumnByColumnFromTheTop) {
  GameMap board(false, gridOf("0,1,1_1,1,0_1,1,1"));
  std::vector<std::string> names;
  for (auto& t : board.tiles()) names.push_back(t->name);
  EXPECT_EQ(names, (std::vector<std::string>{"0_1", "0_2", "1_0", "1_1", "1_2", "2_0", "2_2"}));
  for (auto& t : board.tiles()) EXPECT_EQ(board.getTileByName(t->name), t);
}

TEST(BoardSetup, PlacesOffTheGridOrOnAHoleFindNoCell) {
  // The grid is 4 wide and 3 high: (4, 0) and (0, 3) lie one step past its far edges, and (1, 2)
  // is the hole.
  GameMap board(false, gridOf("1,1,1,1_1,1,1,1_1,0,1,1"));
  auto cell = board.getTileByName("3_2");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->i, 3);
  EXPECT_EQ(cell->j, 2);
  for (auto [i, j] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {1, 2}})
    EXPECT_EQ(board.getTile(i, j), nullptr) << i << "," << j;
  EXPECT_EQ(board.getTileByName("x"), nullptr);
}

TEST(BoardSetup, ShortColumnsEndInHoles) {
  // A grid is indexed by column first. The longest column sets the height, and the short one is
  // filled up with zeros, which leaves 3 + 1 cells.
  GameMap board(false, GameMap::Grid{{1, 1, 1}, {1}});
  EXPECT_EQ(board.GRID_HEIGHT, 3);
  EXPECT_EQ(board.tiles().size(), 4u);
  EXPECT_EQ(board.getTile(1, 1), nullptr);
  EXPECT_EQ(board.grid()[1], (std::vector<int>{1, 0, 0}));
}

TEST(BoardSetup, TheTutorialUsesAFullEmptyFourByFour) {
  GameMap board(true, gridOf("2,2_2,2"));
  EXPECT_EQ(board.GRID_WIDTH, 4);
  EXPECT_EQ(board.GRID_HEIGHT, 4);
  EXPECT_EQ(board.tiles().size(), 16u);
  for (auto& t : board.tiles()) EXPECT_EQ(t->value(), 0);
  EXPECT_EQ(board.grid(), GameMap::tutorialGrid());
}

TEST(BoardSetup, LayoutRatioFollowsTheLargerSide) {
  struct Case {
    const char* map;
    double ratio;
  };
  // In these cases the ratio is 4 over the larger side: 5 by 2 gives 4 / 5, and 3 by 6 gives 4 /
  // 6.
  for (auto c : {Case{"1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1", 1}, Case{"1,1,1,1,1_1,1,1,1,1", 0.8},
                 Case{"1,1,1_1,1,1_1,1,1_1,1,1_1,1,1_1,1,1", 4.0 / 6}}) {
    GameMap board(false, gridOf(c.map));
    EXPECT_DOUBLE_EQ(board.ratio(), c.ratio) << c.map;
    EXPECT_DOUBLE_EQ(board.tiles().front()->restScale(), c.ratio) << c.map;
  }
}

TEST(BoardStart, ALevelBoardSpawnsThreeTilesWhenAttached) {
  BoardFixture board("1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1", BoardFixture::AsSpawned);
  EXPECT_EQ(board.nonEmpty(), 3);
  for (int v : board.values()) EXPECT_LE(v, 9);
  EXPECT_TRUE(board.tutoSteps.empty());
}

TEST(BoardStart, PresetCellsKeepTheirValuesThroughTheStart) {
  BoardFixture board("1,1,1_1,2,1_1,1,1", BoardFixture::AsSpawned);
  EXPECT_EQ(board.value(1, 1), 10);
  // The star from the map plus the three opening spawns.
  EXPECT_EQ(board.nonEmpty(), 4);
}

TEST(BoardStart, TheTutorialShowsItsFirstStepInsteadOfSpawning) {
  BoardFixture board("1", BoardFixture::AsSpawned, true);
  EXPECT_EQ(board.nonEmpty(), 0);
  EXPECT_EQ(board.tutoSteps, std::vector<int>{1});
}

TEST(BoardSetup, ALevelsMapGivesTheGrid) {
  MissionVO level;
  // Twenty places less the two holes in the middle row leave 18 cells.
  level.map = "1,1,1,1_1,1,1,1_0,2,2,0_1,1,1,1_1,1,1,1";
  GameMap board(false, &level);
  EXPECT_EQ(board.GRID_WIDTH, 4);
  EXPECT_EQ(board.GRID_HEIGHT, 5);
  EXPECT_EQ(board.tiles().size(), 18u);
  EXPECT_EQ(board.getTile(0, 2), nullptr);
  EXPECT_EQ(board.getTile(1, 2)->value(), 10);
  EXPECT_EQ(board.getTile(2, 2)->value(), 10);

  // The tutorial brings its own grid, so it can be built without a level.
  GameMap replayedTutorial(true, nullptr);
  EXPECT_EQ(replayedTutorial.grid(), GameMap::tutorialGrid());
}
