#pragma once

#include <string>
#include <vector>

#include "mavik/utils/MvkCSV.h"

// A level's record, built from a row of the level table.
class MissionVO {
 public:
  MissionVO() = default;
  explicit MissionVO(const MvkRow& row);

  std::string map;
  int difficulty = 0;
  std::string behind;
  int fullStarScore = 0;
  std::vector<std::string> starRatios;
  int nbCols = 0;
  int nbRows = 0;

  // The board's cell codes from the map, [column][row]: 0 a hole, 1 an empty
  // cell, 2 a preset star, 3+ a preset value. The first row fixes the width;
  // a shorter row's missing cells are holes.
  std::vector<std::vector<int>> grid() const;

  // The table row played for lastUnlockedLevel: past the table's largest
  // LEVEL the rows cycle, (n mod 30) + 1.
  static int rowForLevel(int lastUnlockedLevel, double maxLevel);
  static MissionVO forLevel(const MvkCSV& levels, int lastUnlockedLevel);

  // The score objective on a board of W × H; without a record (a replayed
  // tutorial) 50.
  static int objective(const MissionVO* mission, int W, int H);
  static constexpr int REPLAYED_TUTORIAL_OBJECTIVE = 50;

  // What a row of the carried table may hold: a board the layout can show
  // (the game's own levels are 3 to 6 columns by 4 to 6 rows), cell codes 0
  // to 10, a difficulty whose objective stays in proportion.
  static constexpr size_t MAX_MAP_CHARS = 256;
  static constexpr int MAX_COLUMNS = 6, MAX_ROWS = 6, MAX_CELL_CODE = 10;
  static constexpr int MIN_DIFFICULTY = -10, MAX_DIFFICULTY = 100;
  // The carried table is a regular file of at most this size.
  static constexpr size_t MAX_TABLE_BYTES = 1u << 20;

  // Throws std::runtime_error naming the first row the game can not play:
  // a map without a cell, longer than MAX_MAP_CHARS, wider or taller than
  // the maximum, with rows of unequal length or an unknown cell code; a
  // LEVEL missing between 0 and the largest, given twice or not a whole
  // number; a largest LEVEL below 30; a DIFFICULTY, MOVES, CHRONO or
  // FULL_STAR_SCORE that is not a whole number in its range.
  static void validateTable(const MvkCSV& levels, const std::string& source);
};
