/*
 * Checks the helpers in MvkU: reading level grids from text, formatting numbers and durations,
 * squared distance, centring one node over another and reading decimal numbers. Grid text
 * separates rows with underscores and cells with commas, but the result is indexed by column
 * first. Cells that should be integers become 0 when they aren't numbers, whereas readNumber
 * reports the same failure as an empty optional.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mavik/utils/MvkU.h"
#include "platform/display/Node.h"

namespace {
// Checks both indexes and that the cell holds an int; a cell without a value would throw.
int at(const MvkGrid& g, size_t i, size_t j) { return std::get<int>(g.at(i).at(j)); }
}  // namespace

TEST(MvkUGrid, IsIndexedColumnThenRow) {
  MvkGrid g = MvkU::stringToDoubleArray("0,1_1,1");
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(at(g, 0, 0), 0);
  EXPECT_EQ(at(g, 1, 0), 1);  // second cell of the first row
  EXPECT_EQ(at(g, 0, 1), 1);
  EXPECT_EQ(at(g, 1, 1), 1);
}

TEST(MvkUGrid, TransposesThreeByTwo) {
  MvkGrid g = MvkU::stringToDoubleArray("1,2,3_4,5,6");
  ASSERT_EQ(g.size(), 3u);
  for (size_t c = 0; c < 3; ++c) {
    ASSERT_EQ(g[c].size(), 2u);
    // Column c holds c + 1 from the first row and c + 4 from the second.
    EXPECT_EQ(at(g, c, 0), int(c) + 1);
    EXPECT_EQ(at(g, c, 1), int(c) + 4);
  }
}

TEST(MvkUGrid, EmptyTextIsOneColumnHoldingZero) {
  MvkGrid g = MvkU::stringToDoubleArray("");
  ASSERT_EQ(g.size(), 1u);
  ASSERT_EQ(g[0].size(), 1u);
  EXPECT_EQ(at(g, 0, 0), 0);
}

TEST(MvkUGrid, IntCellsReadAsNumbersTruncatedTowardZero) {
  struct Case {
    const char* cell;
    int value;
  };
  // Out of range values stop at the largest int, as 1e99 shows. Hexadecimal, inf, nan and trailing
  // letters are not numbers here and give 0.
  for (auto c : {Case{"x", 0}, Case{"", 0}, Case{" 7 ", 7}, Case{"-2.9", -2}, Case{"2.9", 2},
                 Case{"2e1", 20}, Case{"+3", 3}, Case{"1e99", 2147483647}, Case{"0x10", 0},
                 Case{"inf", 0}, Case{"nan", 0}, Case{"3a", 0}}) {
    MvkGrid g = MvkU::stringToDoubleArray(c.cell);
    EXPECT_EQ(at(g, 0, 0), c.value) << '"' << c.cell << '"';
  }
}

TEST(MvkUGrid, ShortRowsLeaveCellsWithoutValueAndLongRowsAreCut) {
  // The middle row has one cell, so columns 1 and 2 have no value there. The fourth 3 in the last
  // row falls outside the width of three.
  MvkGrid g = MvkU::stringToDoubleArray("1,1,1_2_3,3,3,3");
  ASSERT_EQ(g.size(), 3u);  // the first row's width
  EXPECT_EQ(at(g, 0, 1), 2);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(g[1][1]));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(g[2][1]));
  EXPECT_EQ(at(g, 2, 2), 3);
  // The second argument is what a cell without a value yields.
  EXPECT_EQ(MvkU::cellInt(g[1][1], -1), -1);
}

TEST(MvkUGrid, OtherContentTypesKeepTexts) {
  for (const char* type : {"string", "anything"}) {
    MvkGrid g = MvkU::stringToDoubleArray("a, 1_b,2", type);
    EXPECT_EQ(std::get<std::string>(g[0][0]), "a");
    // The space before the 1 is kept, as texts are not trimmed.
    EXPECT_EQ(std::get<std::string>(g[1][0]), " 1");
    EXPECT_EQ(std::get<std::string>(g[1][1]), "2");
  }
}

TEST(MvkUComa, GroupsByThree) {
  struct Case {
    int64_t value;
    const char* text;
  };
  // The sign isn't counted as a digit, so -100 must not turn into -,100.
  for (auto c :
       {Case{0, "0"}, Case{7, "7"}, Case{999, "999"}, Case{1000, "1,000"}, Case{100000, "100,000"},
        Case{1234567, "1,234,567"}, Case{2147483647, "2,147,483,647"}, Case{-1000, "-1,000"},
        Case{-5, "-5"}, Case{-100, "-100"}}) {
    EXPECT_EQ(MvkU::getComaFormat(c.value), c.text) << c.value;
  }
}

TEST(MvkUTime, ShortDurations) {
  struct Case {
    int64_t ms;
    const char* text;
  };
  // Parts of a second are dropped, so 59999 is still 0:59. From one hour on, the format changes to
  // hours and minutes without seconds, hours run past a day, and negative times show as zero.
  for (auto c : {Case{0, "0:00"}, Case{9000, "0:09"}, Case{59999, "0:59"},
                 Case{7 * 60000 + 5000, "7:05"}, Case{3599999, "59:59"}, Case{3600000, "1h00"},
                 Case{5 * 3600000 + 7 * 60000 + 30000, "5h07"}, Case{24 * 3600000, "24h00"},
                 Case{-5, "0:00"}}) {
    EXPECT_EQ(MvkU::getTimeFromMS(c.ms), c.text) << c.ms;
  }
}

TEST(MvkUDistance, IsSquared) {
  // 3 × 3 + 4 × 4 = 25, with no square root taken, so limits compared with it must be squared too.
  EXPECT_EQ(MvkU::getDistanceSquared(0, 0, 3, 4), 25);
  EXPECT_EQ(MvkU::getDistanceSquared(1, 1, 1, 1), 0);
  EXPECT_EQ(MvkU::getDistanceSquared(-1, 2, 2, -2), 25);
}

TEST(MvkUAlign, CentresOverTheOther) {
  auto parent = Node::create();
  // Both nodes share a parent, so their positions are in the same coordinates. The label should
  // land at x = 85 and y = 35.
  auto plate = parent->addChild(BitmapNode::create(std::make_shared<Bitmap>(100, 40)));
  auto label = parent->addChild(BitmapNode::create(std::make_shared<Bitmap>(30, 10)));
  plate->x = 50;
  plate->y = 20;
  MvkU::alignInto(*label, *plate);
  EXPECT_DOUBLE_EQ(label->x, 50 + (100 - 30) / 2.0);
  EXPECT_DOUBLE_EQ(label->y, 20 + (40 - 10) / 2.0);
}

TEST(MvkUNumber, ReadsDecimalTextOnly) {
  // Blank text is a number, 0, and not a failure.
  EXPECT_EQ(MvkU::readNumber("  "), 0.0);
  EXPECT_EQ(MvkU::readNumber("-7"), -7.0);
  EXPECT_EQ(MvkU::readNumber(" 20 "), 20.0);
  EXPECT_EQ(MvkU::readNumber("1.5"), 1.5);
  EXPECT_EQ(MvkU::readNumber("2e3"), 2000.0);
  EXPECT_EQ(MvkU::readNumber(".5"), 0.5);
  EXPECT_EQ(MvkU::readNumber("5."), 5.0);
  EXPECT_EQ(MvkU::readNumber("1e-999"), 0.0);
  // A number too large to hold becomes infinity and one too small becomes 0, yet the word inf is
  // refused below.
  EXPECT_TRUE(std::isinf(*MvkU::readNumber("1e999")));
  EXPECT_TRUE(std::isinf(*MvkU::readNumber("-1e999")));
  for (const char* bad : {"abc", "1,1", ".", "-", "1e", "e5", "0x1A", "inf", "NaN", "1 2", "1.2.3"})
    EXPECT_FALSE(MvkU::readNumber(bad)) << bad;
}
