/*
 * Gives delimited text to MvkCSV and checks the header, the rows and the type chosen for each
 * cell. A row maps column titles to cells and is stored under line0, line1 and so on; a cell holds
 * a number, a text or a list of texts, depending on what it contains. Lookups and maxima then work
 * on the numeric reading of the cells. The last test takes the game's level table from the data
 * directory through the same steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mavik/utils/MvkCSV.h"
#include "platform/DataDir.h"

#include <fstream>
#include <iterator>

namespace {

// Throws if the column is absent or the cell isn't a number, so each use also checks presence and
// type.
double num(const MvkRow& row, const std::string& col) { return std::get<double>(row.at(col)); }

std::string levelText() {
  // Binary mode keeps the line ends as they are in the file. If the file can't be opened the
  // result is an empty text, and the table checks fail.
  std::ifstream in(DataDir::path("levels.tsv"), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(MvkCSV, HeaderIsVerbatimAndRowsAreKeyedByLine) {
  MvkCSV t(" A ;b;C c\n1;2;3\n4;5;6\n");
  EXPECT_EQ(t.header, (std::vector<std::string>{" A ", "b", "C c"}));
  ASSERT_EQ(t.rows.size(), 2u);
  // Titles keep their spaces, so the column has to be asked for as " A ".
  EXPECT_EQ(num(t.rows.at("line0"), " A "), 1);
  EXPECT_EQ(num(t.rows.at("line1"), "C c"), 6);
}

TEST(MvkCSV, CrLfParsesLikeLf) {
  MvkCSV lf("A\tB\n1\tx\n2\ty\n", "\t");
  MvkCSV crlf("A\tB\r\n1\tx\r\n2\ty\r\n", "\t");
  EXPECT_EQ(lf.header, crlf.header);
  EXPECT_EQ(lf.rows, crlf.rows);
}

TEST(MvkCSV, LoneCarriageReturnInsideACellIsRemoved) {
  // The carriage return vanishes and its neighbours join up: 1 and 2 become the number 12.
  MvkCSV t("A;B\nab\rc;1\r2\n");
  EXPECT_EQ(std::get<std::string>(t.rows.at("line0").at("A")), "abc");
  EXPECT_EQ(num(t.rows.at("line0"), "B"), 12);
}

TEST(MvkCSV, AnEmptyLineEndsTheTable) {
  MvkCSV t("A\n1\n2\n\n3\n4\n");
  EXPECT_EQ(t.rows.size(), 2u);
  // The line holding 3 comes after the empty one and was not read, so the lookup returns an empty
  // row.
  EXPECT_TRUE(t.getLineAt("A", 3).empty());
  MvkCSV crlf("A\r\n1\r\n\r\n3\r\n");
  EXPECT_EQ(crlf.rows.size(), 1u);
}

TEST(MvkCSV, NoTrailingLineFeedKeepsTheLastRow) {
  MvkCSV t("A\n1\n2");
  EXPECT_EQ(t.rows.size(), 2u);
}

TEST(MvkCSV, CellConversions) {
  MvkCSV t("N;E;S;L;T;Q;F;X\n-7;; 20 ;1,1,1;abc;\"q\";1.5;2e3\n");
  const MvkRow& r = t.rows.at("line0");
  // An empty cell counts as 0, and spaces around a number are ignored.
  EXPECT_EQ(num(r, "N"), -7);
  EXPECT_EQ(num(r, "E"), 0);
  EXPECT_EQ(num(r, "S"), 20);
  EXPECT_EQ(std::get<std::vector<std::string>>(r.at("L")),
            (std::vector<std::string>{"1", "1", "1"}));
  EXPECT_EQ(MvkCSV::textOf(r.at("L")), "1,1,1");
  EXPECT_EQ(std::get<std::string>(r.at("T")), "abc");
  EXPECT_EQ(std::get<std::string>(r.at("Q")), "\"q\"");  // quotes mean nothing
  EXPECT_EQ(num(r, "F"), 1.5);
  EXPECT_EQ(num(r, "X"), 2000);
}

TEST(MvkCSV, CommaListKeepsItsTextForm) {
  // A single comma is enough to make a list. Empty items and spaces are kept, which is why joining
  // the items gives back the same text.
  for (const char* cell : {"1,1,0_1,1,1", ",", "a,,b", " 1 , 2 ", "1,"}) {
    MvkCell c = MvkCSV::convert(cell);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(c)) << cell;
    EXPECT_EQ(MvkCSV::textOf(c), cell);
  }
  auto map = std::get<std::vector<std::string>>(MvkCSV::convert("1,1,0_1,1,1"));
  EXPECT_EQ(map, (std::vector<std::string>{"1", "1", "0_1", "1", "1"}));
}

TEST(MvkCSV, NumberTextForms) {
  EXPECT_EQ(MvkCSV::textOf(MvkCell(7.0)), "7");
  EXPECT_EQ(MvkCSV::textOf(MvkCell(-7.0)), "-7");
  EXPECT_EQ(MvkCSV::textOf(MvkCell(1.5)), "1.5");
  EXPECT_EQ(MvkCSV::textOf(MvkCell(0.0)), "0");
  EXPECT_EQ(MvkCSV::textOf(MvkCell(-0.0)), "0");
}

TEST(MvkCSV, ShortLinesLackEntriesAndLongLinesAreCut) {
  MvkCSV t("A;B;C\n1\n1;2;3;4;5\n");
  const MvkRow& shortRow = t.rows.at("line0");
  EXPECT_EQ(shortRow.size(), 1u);
  EXPECT_FALSE(shortRow.count("B"));
  EXPECT_EQ(t.rows.at("line1").size(), 3u);
  // A missing cell reads as NaN, which sets it apart from an empty one, which reads as 0.
  EXPECT_TRUE(std::isnan(MvkCSV::numberIn(shortRow, "B")));
}

TEST(MvkCSV, TwoTrailingEmptyCellsArePresentAsZero) {
  MvkCSV t("A\tB\tC\n1\t\t\n", "\t");
  const MvkRow& r = t.rows.at("line0");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(num(r, "B"), 0);
  EXPECT_EQ(num(r, "C"), 0);
}

TEST(MvkCSV, LookupsReadCellsAsNumbers) {
  MvkCSV t("K;V\n1;a\nx;b\n3;c\n");
  EXPECT_EQ(std::get<std::string>(t.getLineAt("K", 3).at("V")), "c");
  EXPECT_TRUE(t.getLineAt("K", 2).empty());
  EXPECT_TRUE(t.getLineAt("missing", 1).empty());
  EXPECT_TRUE(t.getLineAt("K", std::nan("")).empty());  // NaN equals nothing
  EXPECT_TRUE(t.getLineAt("V", 0).empty());             // texts are not numbers
  // The text x is passed over, leaving 1 and 3. The maximum starts from 0, so a column of texts or
  // an absent column gives 0.
  EXPECT_EQ(t.getMaxInField("K"), 3);
  EXPECT_EQ(t.getMaxInField("V"), 0);
  EXPECT_EQ(t.getMaxInField("missing"), 0);
}

TEST(MvkCSV, MaxOfNegativeOnlyColumnIsZero) {
  MvkCSV t("A\n-3\n-1\n-7\n");
  EXPECT_EQ(t.getMaxInField("A"), 0);
}

TEST(MvkCSV, EmptyTextAndHeaderOnly) {
  MvkCSV empty("");
  // Splitting an empty text still gives one title, which is itself empty, but no rows.
  EXPECT_EQ(empty.header, (std::vector<std::string>{""}));
  EXPECT_TRUE(empty.rows.empty());
  EXPECT_TRUE(empty.getLineAt("", 0).empty());
  MvkCSV headerOnly("A;B");
  EXPECT_TRUE(headerOnly.rows.empty());
  EXPECT_EQ(headerOnly.getMaxInField("A"), 0);
}

TEST(MvkCSV, LongerSeparators) {
  MvkCSV t("A::B\n1::2\n", "::");
  EXPECT_EQ(num(t.rows.at("line0"), "B"), 2);
}

TEST(MvkCSV, LevelTable) {
  MvkCSV t(levelText(), "\t");
  EXPECT_EQ(t.header, (std::vector<std::string>{"LEVEL", "CHRONO", "MOVES", "MAP", "BEHIND",
                                                "DIFFICULTY", "FULL_STAR_SCORE", "STAR_RATIOS"}));
  // Levels run from 0 to 30, which makes 31 rows.
  EXPECT_EQ(t.rows.size(), 31u);
  EXPECT_EQ(t.getMaxInField("LEVEL"), 30);
  EXPECT_TRUE(t.getLineAt("LEVEL", 31).empty());
  EXPECT_TRUE(t.getLineAt("NB_COLS", 0).empty());
  MvkRow row3 = t.getLineAt("LEVEL", 3);
  // The map cell contains commas, so it is stored as a list and has to be joined again before it
  // can be compared.
  EXPECT_EQ(MvkCSV::textOf(row3.at("MAP")), "1,1,1,1_1,1,1,1_0,2,2,0_1,1,1,1_1,1,1,1");
  EXPECT_EQ(num(row3, "DIFFICULTY"), 2);
  EXPECT_EQ(num(row3, "MOVES"), 20);
  EXPECT_EQ(num(row3, "CHRONO"), 0);
  EXPECT_EQ(num(row3, "FULL_STAR_SCORE"), 0);
  EXPECT_EQ(num(row3, "STAR_RATIOS"), 0);
  EXPECT_EQ(num(t.getLineAt("LEVEL", 0), "DIFFICULTY"), -7);
}
