/*
 * Checks the level table carried with the game and the record that reads one of its rows. A map
 * string is turned into a grid indexed by column and then row, and the objective is worked out
 * from the map text, the difficulty and the size passed in. Further tests cover how a level number
 * past the last row wraps round, and what empty, short or odd cells become. The table is read from
 * the data folder afresh on each call, so tests cannot alter it for one another.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "game/meta/MissionVO.h"
#include "platform/DataDir.h"

namespace {

// Binary mode hands the parser the line endings as they are in the file; the empty braces are the
// end-of-stream iterator.
MvkCSV levels() {
  std::ifstream in(DataDir::path("levels.tsv"), std::ios::binary);
  return MvkCSV(std::string(std::istreambuf_iterator<char>(in), {}), "\t");
}

// Takes the size from the parsed grid, columns first. The grid must not be empty, because front()
// on an empty vector is undefined.
int objectiveOf(const MissionVO& m) {
  auto g = m.grid();
  return MissionVO::objective(&m, int(g.size()), int(g.front().size()));
}

}  // namespace

// The level table as designed: columns × rows, cells (stars) and objective of every row.
TEST(Levels, EveryRowMatchesTheTable) {
  struct Row {
    int w, h, cells, stars, objective;
  };
  const Row table[31] = {
      {4, 4, 16, 0, 40},  {4, 5, 16, 0, 55},  {5, 5, 17, 0, 79},  {4, 5, 18, 2, 95},
      {4, 4, 12, 0, 71},  {5, 4, 15, 0, 98},  {5, 4, 14, 1, 87},  {4, 5, 14, 0, 91},
      {4, 5, 15, 0, 103}, {4, 6, 16, 1, 110}, {5, 5, 16, 0, 110}, {4, 5, 17, 1, 122},
      {5, 5, 19, 0, 130}, {5, 5, 16, 0, 105}, {4, 5, 14, 2, 96},  {4, 5, 12, 2, 78},
      {4, 5, 14, 0, 87},  {5, 5, 18, 0, 112}, {5, 5, 21, 4, 137}, {3, 6, 15, 3, 98},
      {5, 5, 17, 1, 106}, {5, 5, 15, 2, 93},  {4, 5, 16, 2, 105}, {4, 6, 17, 0, 106},
      {6, 4, 20, 6, 156}, {4, 6, 18, 0, 106}, {4, 5, 14, 4, 91},  {5, 5, 15, 1, 93},
      {6, 4, 20, 2, 131}, {5, 5, 17, 0, 106}, {5, 4, 16, 1, 105},
  };
  MvkCSV t = levels();
  for (int n = 0; n <= 30; ++n) {
    MissionVO m(t.getLineAt("LEVEL", n));
    auto g = m.grid();
    // Stops the test here, since the following lines call front() on the grid.
    ASSERT_FALSE(g.empty()) << n;
    EXPECT_EQ(int(g.size()), table[n].w) << "level " << n;
    EXPECT_EQ(int(g.front().size()), table[n].h) << "level " << n;
    // Codes above 0 are cells and code 2 is a star, so a star counts in both totals.
    int cells = 0, stars = 0;
    for (auto& column : g)
      for (int code : column) cells += code > 0, stars += code == 2;
    EXPECT_EQ(cells, table[n].cells) << "level " << n;
    EXPECT_EQ(stars, table[n].stars) << "level " << n;
    EXPECT_EQ(objectiveOf(m), table[n].objective) << "level " << n;
  }
}

TEST(Levels, WorkedExampleOfLevelThree) {
  MissionVO m(levels().getLineAt("LEVEL", 3));
  // Underscores separate rows and commas separate columns: five rows of four give four columns of
  // five.
  EXPECT_EQ(m.map, "1,1,1,1_1,1,1,1_0,2,2,0_1,1,1,1_1,1,1,1");
  EXPECT_EQ(m.difficulty, 2);
  auto g = m.grid();
  ASSERT_EQ(g.size(), 4u);
  ASSERT_EQ(g[0].size(), 5u);
  EXPECT_EQ(g[0][2], 0);  // holes at the start and end of the third row
  EXPECT_EQ(g[3][2], 0);
  EXPECT_EQ(g[1][2], 2);  // preset stars in its middle
  EXPECT_EQ(g[2][2], 2);
  EXPECT_EQ(g[0][0], 1);
  // The expected figures fit 100 × (1 + (difficulty - 5) × 0.05) × filled share × size / 16. Here
  // that is 100 × 0.85 × 18/20 × 20/16 = 95.6, cut to 95.
  EXPECT_EQ(MissionVO::objective(&m, 4, 5), 95);
}

TEST(Levels, FirstGameAndReplayedTutorial) {
  MissionVO first = MissionVO::forLevel(levels(), 0);
  EXPECT_EQ(first.difficulty, -7);
  EXPECT_EQ(MissionVO::objective(&first, 4, 4), 40);
  // Without a mission the objective is the fixed 50 of a replayed tutorial, not the 40 of row 0.
  EXPECT_EQ(MissionVO::objective(nullptr, 4, 4), 50);
  EXPECT_EQ(MissionVO::REPLAYED_TUTORIAL_OBJECTIVE, 50);
}

TEST(Levels, TheLevelChoiceWrapsPastThirty) {
  struct Case {
    int lastUnlocked, row;
  };
  // Up to 30 the level is its own row; above that the row is level % 30 + 1. So 31 gives 2, 59
  // gives 30, 60 gives 1, and 2147483647 leaves 7 and gives 8. Row 0 does not come back after the
  // wrap, and a negative level reads as 0.
  for (auto c :
       {Case{0, 0}, Case{1, 1}, Case{29, 29}, Case{30, 30}, Case{31, 2}, Case{32, 3}, Case{59, 30},
        Case{60, 1}, Case{61, 2}, Case{90, 1}, Case{2147483647, 8}, Case{-3, 0}}) {
    EXPECT_EQ(MissionVO::rowForLevel(c.lastUnlocked, 30), c.row) << c.lastUnlocked;
  }
  MvkCSV t = levels();
  EXPECT_EQ(MissionVO::forLevel(t, 31).map, MissionVO(t.getLineAt("LEVEL", 2)).map);
  EXPECT_EQ(MissionVO::forLevel(t, 60).map, MissionVO(t.getLineAt("LEVEL", 1)).map);
  EXPECT_EQ(MissionVO::forLevel(t, 90).map, MissionVO(t.getLineAt("LEVEL", 1)).map);
  EXPECT_EQ(MissionVO::forLevel(t, 30).map, MissionVO(t.getLineAt("LEVEL", 30)).map);
}

TEST(Levels, TheObjectiveCountsCharactersNotCodes) {
  MissionVO m;
  // Difficulty 5 makes the difficulty factor exactly 1, leaving the filled share and the size to
  // decide.
  m.difficulty = 5;
  m.map = "5,1_1,1";  // the 5 is neither a cell nor a hole
  EXPECT_EQ(MissionVO::objective(&m, 2, 2), int(100 * 1.0 * 1.0 * (4 / 16.0)));
  m.map = "10,1_1,1";  // a 10 is one cell and one hole: fill 4 / 5
  EXPECT_EQ(MissionVO::objective(&m, 2, 2), int(100 * 1.0 * 0.8 * 0.25));
  m.map = "5,5";  // no cell nor hole: no objective, and no undefined conversion
  EXPECT_EQ(MissionVO::objective(&m, 2, 1), 0);
}

TEST(Levels, RecordFromARowAndFromNothing) {
  MissionVO m(levels().getLineAt("LEVEL", 24));
  EXPECT_EQ(m.difficulty, 10);
  EXPECT_EQ(m.starRatios, std::vector<std::string>{"0"});  // an empty cell is the number 0
  EXPECT_EQ(m.fullStarScore, 0);
  // The row does not fill in these counts; the size comes from grid(), which is why the objective
  // below can still be 156.
  EXPECT_EQ(m.nbCols, 0);
  EXPECT_EQ(m.nbRows, 0);
  EXPECT_EQ(objectiveOf(m), 156);

  MissionVO empty(MvkRow{});
  EXPECT_EQ(empty.map, "");
  EXPECT_EQ(empty.difficulty, 0);
  EXPECT_TRUE(empty.starRatios.empty());

  MvkCSV one("MAP;DIFFICULTY;STAR_RATIOS\n1;abc;1,2\n");  // a map of one cell reads as a number
  MissionVO single(one.rows.at("line0"));
  EXPECT_EQ(single.map, "1");
  // Text that is not a number reads as difficulty 0 instead of throwing.
  EXPECT_EQ(single.difficulty, 0);
  EXPECT_EQ(single.starRatios, (std::vector<std::string>{"1", "2"}));
}

TEST(Levels, ShortRowsOfAMapAreHoles) {
  MissionVO m;
  m.map = "1,1,1_1_1,1,1,1";
  auto g = m.grid();
  ASSERT_EQ(g.size(), 3u);
  // The middle row has one entry, so its columns 1 and 2 are filled with 0, while the full row
  // after it keeps its cells.
  EXPECT_EQ(g[1][1], 0);
  EXPECT_EQ(g[2][1], 0);
  EXPECT_EQ(g[2][2], 1);
}

TEST(Levels, TheCarriedTableIsValid) {
  EXPECT_NO_THROW(MissionVO::validateTable(levels(), "levels.tsv"));
}
