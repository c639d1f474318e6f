/*
 * Turns rows of the level table into records, and derives a board's cell codes and score objective
 * from a record. forLevel() picks the row through rowForLevel(), which past the largest LEVEL
 * counts on rows 1 to 30 being there; validateTable() enforces that. The validation builds each
 * row into a MissionVO and runs grid() and objective() on it, so a change to either also changes
 * which tables are accepted.
 */
#include "game/meta/MissionVO.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <stdexcept>

#include "mavik/utils/MvkU.h"
#include "platform/files/RegularFile.h"

namespace {

// What is wrong with a map's text, or "" when the board can be laid out:
// rows of equal length within MAX_COLUMNS × MAX_ROWS, each cell a known code.
std::string mapProblem(const std::string& map) {
  if (map.size() > MissionVO::MAX_MAP_CHARS)
    return "the map has " + std::to_string(map.size()) + " characters, more than " +
           std::to_string(MissionVO::MAX_MAP_CHARS);
  size_t rowCount = 0, width = 0, start = 0;
  // Rows are split at '_' and their cells at ',': "1,1_0,3" is two rows of two cells. A trailing
  // '_' leaves a last row with one empty cell, which the digit test refuses.
  for (;;) {
    size_t end = map.find('_', start);
    std::string row = map.substr(start, end == std::string::npos ? end : end - start);
    if (++rowCount > size_t(MissionVO::MAX_ROWS))
      return "the map has more than " + std::to_string(MissionVO::MAX_ROWS) + " rows";
    size_t cells = 0, cellStart = 0;
    for (;;) {
      size_t comma = row.find(',', cellStart);
      std::string cell =
          row.substr(cellStart, comma == std::string::npos ? comma : comma - cellStart);
      ++cells;
      // At most two characters, all digits, so std::stoi can neither throw nor overflow: "10"
      // passes, "11" fails on its value, "007" on its length and "-1" on its sign.
      bool digits = !cell.empty() && cell.size() <= 2 &&
                    cell.find_first_not_of("0123456789") == std::string::npos;
      if (!digits || std::stoi(cell) > MissionVO::MAX_CELL_CODE)
        return "the map's row " + std::to_string(rowCount) + " holds '" + excerpt(cell, 20) +
               "', no cell code (0 a hole, 1 an empty cell, 2 a star, 3 to 10 a value)";
      if (comma == std::string::npos) break;
      cellStart = comma + 1;
    }
    if (rowCount == 1) {
      width = cells;
      if (width > size_t(MissionVO::MAX_COLUMNS))
        return "the map has " + std::to_string(width) + " columns, more than " +
               std::to_string(MissionVO::MAX_COLUMNS);
    } else if (cells != width) {
      return "the map's row " + std::to_string(rowCount) + " has " + std::to_string(cells) +
             " cells, its first row " + std::to_string(width) + " (rows must be equally long)";
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

// A column that, where the row has it, holds a whole number in [lo, hi]
// (an empty cell is the number 0).
bool wholeIn(const MvkRow& row, const std::string& column, double lo, double hi) {
  // A missing column passes, so a caller that requires the column has to test for it separately.
  if (!row.count(column)) return true;
  double v = MvkCSV::numberIn(row, column);
  return v >= lo && v <= hi && v == std::floor(v);  // NaN fails every comparison
}

int intIn(const MvkRow& row, const std::string& column) {
  double v = MvkCSV::numberIn(row, column);
  // NaN is turned into 0 before the conversion to int.
  return std::isnan(v) ? 0 : MvkU::truncToInt(v);
}

std::string textIn(const MvkRow& row, const std::string& column) {
  auto it = row.find(column);
  return it == row.end() ? std::string() : MvkCSV::textOf(it->second);
}

}  // namespace

MissionVO::MissionVO(const MvkRow& row)
    : map(textIn(row, "MAP")),
      difficulty(intIn(row, "DIFFICULTY")),
      behind(textIn(row, "BEHIND")),
      fullStarScore(intIn(row, "FULL_STAR_SCORE")),
      nbCols(intIn(row, "NB_COLS")),
      nbRows(intIn(row, "NB_ROWS")) {
  // Without the column the list stays empty; with an empty cell it holds one empty string, as the
  // text after the last comma is always added.
  if (row.count("STAR_RATIOS")) {
    std::string ratios = textIn(row, "STAR_RATIOS");
    size_t start = 0;
    for (;;) {
      size_t at = ratios.find(',', start);
      starRatios.push_back(ratios.substr(start, at == std::string::npos ? at : at - start));
      if (at == std::string::npos) break;
      start = at + 1;
    }
  }
}

std::vector<std::vector<int>> MissionVO::grid() const {
  MvkGrid cells = MvkU::stringToDoubleArray(map, "int");
  std::vector<std::vector<int>> codes(cells.size());
  for (size_t i = 0; i < cells.size(); ++i)
    for (const MvkGridCell& cell : cells[i]) codes[i].push_back(MvkU::cellInt(cell, 0));
  return codes;
}

int MissionVO::rowForLevel(int lastUnlockedLevel, double maxLevel) {
  int n = lastUnlockedLevel < 0 ? 0 : lastUnlockedLevel;  // a damaged count plays the start
  // With a largest LEVEL of 100, level 101 plays row 12 (101 mod 30 is 11, plus 1) and level 120
  // plays row 1. The added 1 keeps the cycle off row 0.
  if (n > maxLevel) n = n % 30 + 1;
  return n;
}

MissionVO MissionVO::forLevel(const MvkCSV& levels, int lastUnlockedLevel) {
  int n = rowForLevel(lastUnlockedLevel, levels.getMaxInField("LEVEL"));
  return MissionVO(levels.getLineAt("LEVEL", n));
}

// The objective is 100 × weight × fill × size, where size is 1 for a 4 × 4 board. Such a board
// with twelve 1s, four 0s and difficulty 10 has fill 0.75 and weight 1.25: 93.75, cut to 93.
int MissionVO::objective(const MissionVO* mission, int W, int H) {
  if (!mission) return REPLAYED_TUTORIAL_OBJECTIVE;
  int cells = 0, holes = 0;
  for (char c : mission->map) {
    if (c == '1' || c == '2') ++cells;
    if (c == '0') ++holes;
  }
  double fill = double(cells) / (cells + holes);
  double size = double(W) * H / 16;
  // Every 5 points of difficulty away from 5 shift the weight by 0.25. MIN_DIFFICULTY, -10, still
  // gives 0.25; at -15 the weight, and so the objective, would be 0.
  double weight = 1 + (mission->difficulty - 5) / 5.0 * 0.25;
  double objective = 100 * weight * fill * size;
  // A map with no cell code at all has no fill: no objective.
  return std::isfinite(objective) ? MvkU::truncToInt(objective) : 0;
}

void MissionVO::validateTable(const MvkCSV& levels, const std::string& source) {
  // Throws, so the first problem found ends the validation and later checks can rely on the
  // earlier ones.
  auto fail = [&](const std::string& what) { throw std::runtime_error(source + ": " + what); };
  for (const char* column : {"LEVEL", "MAP", "DIFFICULTY"})
    if (std::find(levels.header.begin(), levels.header.end(), column) == levels.header.end())
      fail(std::string("the header (line 1) has no ") + column + " column");
  // The rows by data line, to name them as the file's lines (header is line 1).
  std::map<int, const MvkRow*> byLine;
  for (const auto& [key, row] : levels.rows) {
    int k = -1;
    // Reads the number after "line", as in "line12". Without digits there k stays -1 and the row
    // is refused. Keyed by number, row 2 is checked before row 10, which would sort first as text.
    if (key.size() > 4 && key.compare(0, 4, "line") == 0)
      std::from_chars(key.data() + 4, key.data() + key.size(), k);
    if (k < 0) fail("a row without a line number: " + key);
    byLine[k] = &row;
  }
  if (byLine.empty()) fail("the level table has no row");

  std::map<int, int> lineOfLevel;
  for (const auto& [k, row] : byLine) {
    std::string where = "line " + std::to_string(k + 2);
    double level = MvkCSV::numberIn(*row, "LEVEL");
    // The upper bound also refuses infinity and keeps the cast to int below in range.
    if (std::isnan(level) || level < 0 || level != std::floor(level) || level > 1e6)
      fail(where + ": LEVEL is not a whole number from 0");
    int n = int(level);
    where += " (LEVEL " + std::to_string(n) + ")";
    if (auto seen = lineOfLevel.find(n); seen != lineOfLevel.end())
      fail(where + ": LEVEL " + std::to_string(n) + " is given twice, also on line " +
           std::to_string(seen->second));
    lineOfLevel[n] = k + 2;

    // Tested before the range, so that a value that is no number gets its own message.
    if (std::isnan(MvkCSV::numberIn(*row, "DIFFICULTY")))
      fail(where + ": DIFFICULTY is not a number");
    if (!wholeIn(*row, "DIFFICULTY", MIN_DIFFICULTY, MAX_DIFFICULTY))
      fail(where + ": DIFFICULTY is not a whole number from " + std::to_string(MIN_DIFFICULTY) +
           " to " + std::to_string(MAX_DIFFICULTY));
    for (const char* column : {"MOVES", "CHRONO", "FULL_STAR_SCORE"})
      if (!wholeIn(*row, column, 0, 1e6))
        fail(where + ": " + column + " is not a whole number from 0 to 1000000");
    MissionVO mission(*row);
    // The map's shape and codes are checked before grid() lays it out.
    if (std::string problem = mapProblem(mission.map); !problem.empty())
      fail(where + ": " + problem);
    bool hasCell = false;
    std::vector<std::vector<int>> grid = mission.grid();
    for (const auto& column : grid)
      for (int code : column) hasCell = hasCell || code > 0;
    // Must come before the objective: a code above 0 proves that the grid has a column, which
    // front() below needs.
    if (!row->count("MAP") || !hasCell) fail(where + ": the map has no cell");
    // A map with cells can still fail here: objective() counts only the characters 1 and 2 as
    // cells, so a map of 3s and holes has fill 0.
    if (objective(&mission, int(grid.size()), int(grid.front().size())) <= 0)
      fail(where + ": the map gives no score objective");
  }
  // The map is sorted by LEVEL, so its last key is the largest. It is not empty, since at least
  // one row got through the loop.
  int largest = lineOfLevel.rbegin()->first;
  for (int n = 0; n <= largest; ++n)
    if (!lineOfLevel.count(n))
      fail("no row for LEVEL " + std::to_string(n) + " (every LEVEL from 0 to " +
           std::to_string(largest) + " needs one)");
  if (largest < 30)
    fail("the largest LEVEL is " + std::to_string(largest) +
         "; the level choice cycles through rows 1 to 30, so the table must reach 30");
}
