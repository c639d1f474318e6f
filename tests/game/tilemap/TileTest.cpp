#include "game/tilemap/Tile.h"

#include <gtest/gtest.h>

TEST(Tile, IsNamedByColumnAndRow) {
  Tile tile(2, 3, 0.8);
  EXPECT_EQ(tile.name, "2_3");
  EXPECT_EQ(tile.i, 2);
  EXPECT_EQ(tile.j, 3);
  EXPECT_EQ(tile.value(), 0);
  EXPECT_FALSE(tile.selected());
  EXPECT_FALSE(tile.isLocked);
  EXPECT_DOUBLE_EQ(tile.restScale(), 0.8);
}

TEST(Tile, ValueWritesKeepTheExcessOverTenAndIgnoreNegatives) {
  struct Case {
    int before, write, after;
  };
  for (auto c : {Case{0, 13, 3}, Case{0, 20, 10}, Case{0, 11, 1}, Case{0, 10, 10}, Case{7, -1, 7},
                 Case{7, 0, 0}, Case{0, 0, 0}, Case{4, 9, 9}, Case{0, 35, 5}}) {
    Tile tile;
    tile.setValue(c.before);
    tile.setValue(c.write);
    EXPECT_EQ(tile.value(), c.after) << c.before << " then " << c.write;
    EXPECT_EQ(tile.starShown(), c.after == 10) << c.write;
  }
}

TEST(Tile, ShuffledValuesLandWithoutZeroOrNegatives) {
  struct Case {
    int before, write, after;
  };
  for (auto c : {Case{0, 4, 4}, Case{0, 10, 10}, Case{6, 0, 6}, Case{6, -1, 6}, Case{0, 0, 0}}) {
    Tile tile;
    tile.setValue(c.before);
    tile.setValueWOScale(c.write);
    EXPECT_EQ(tile.value(), c.after) << c.before << " then " << c.write;
  }
}

TEST(Tile, SelectionSurvivesValueWritesAndHideStarKeepsTheStar) {
  Tile tile;
  tile.setValue(10);
  tile.setSelected(true);
  tile.setValue(4);
  EXPECT_TRUE(tile.selected());
  tile.setValue(10);
  tile.hideStar();
  EXPECT_FALSE(tile.starShown());
  EXPECT_EQ(tile.value(), 10);
}
