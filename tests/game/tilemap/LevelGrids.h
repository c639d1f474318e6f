#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/tilemap/GameMap.h"

// A test copy of the level table's maps and objectives, with a tiny map
// reader, until the level table reader lands; then these tests read
// data/levels.tsv instead.
struct LevelGrid {
  int level;
  const char* map;
  int objective;
};

inline const std::vector<LevelGrid>& levelGrids() {
  static const std::vector<LevelGrid> grids = {
      {0, "1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1", 40},
      {1, "1,1,0,0_1,1,1,1_1,1,1,1_1,1,1,1_0,0,1,1", 55},
      {2, "1,1,1,1,1_1,1,1,1,1_0,1,1,1,0_0,1,1,1,0_0,0,1,0,0", 79},
      {3, "1,1,1,1_1,1,1,1_0,2,2,0_1,1,1,1_1,1,1,1", 95},
      {4, "0,1,1,0_1,1,1,1_1,1,1,1_0,1,1,0", 71},
      {5, "0,1,1,1,0_1,1,1,1,1_1,1,1,1,1_0,1,0,1,0", 98},
      {6, "0,0,1,1,1_0,1,1,1,1_1,1,2,1,0_1,1,1,0,0", 87},
      {7, "0,1,1,0_1,1,1,1_1,1,1,1_0,1,1,0_0,1,1,0", 91},
      {8, "0,1,1,0_1,1,1,1_1,1,1,1_1,1,1,0_1,0,1,0", 103},
      {9, "0,1,1,0_1,1,1,1_1,1,1,1_0,1,1,0_0,1,2,1_0,0,1,0", 110},
      {10, "0,1,0,1,0_1,1,1,1,1_1,1,1,1,1_0,1,1,1,0_0,0,1,0,0", 110},
      {11, "1,1,1,1_1,1,1,1_2,0,0,0_1,1,1,1_1,1,1,1", 122},
      {12, "0,1,1,1,0_1,1,1,1,1_1,0,1,0,1_1,1,1,1,1_0,1,1,1,0", 130},
      {13, "1,0,0,1,1_1,1,0,1,1_1,1,0,1,1_0,1,1,1,0_0,0,1,1,0", 105},
      {14, "1,2,1,1_0,1,1,0_0,1,1,0_0,1,1,0_1,1,2,1", 96},
      {15, "2,1,0,0_1,1,1,0_0,1,1,0_0,1,1,1_0,0,1,2", 78},
      {16, "0,1,0,1_1,1,1,1_0,1,1,0_1,1,1,1_1,0,1,0", 87},
      {17, "1,1,1,1,1_1,1,0,1,1_0,0,0,0,1_1,0,0,1,1_1,1,1,1,1", 112},
      {18, "2,1,0,1,2_1,1,1,1,1_0,1,1,1,0_1,1,1,1,1_2,1,0,1,2", 137},
      {19, "2,0,1_1,1,1_0,1,2_1,1,1_2,1,1_1,1,0", 98},
      {20, "1,0,0,0,1_1,1,0,1,1_1,1,2,1,1_1,1,0,1,1_1,0,0,0,1", 106},
      {21, "0,1,1,2,0_1,1,1,0,0_0,1,1,1,0_0,0,1,1,1_0,2,1,1,0", 93},
      {22, "0,1,1,0_2,1,1,2_1,1,1,1_1,1,1,1_1,0,0,1", 105},
      {23, "1,1,1,0_1,0,0,1_1,0,1,1_1,1,1,0_1,0,0,1_1,1,1,1", 106},
      {24, "0,1,1,1,1,0_0,1,2,2,1,0_1,2,1,1,2,1_2,1,1,1,1,2", 156},
      {25, "1,1,1,1_1,1,0,0_1,1,1,1_0,0,1,1_0,0,1,1_1,1,1,1", 106},
      {26, "0,1,1,0_2,1,1,2_0,1,1,0_2,1,1,2_0,1,1,0", 91},
      {27, "0,0,2,0,0_0,1,1,1,0_1,1,1,1,1_1,1,0,1,1_1,0,0,0,1", 93},
      {28, "1,1,1,1,1,1_1,1,0,0,1,1_1,1,0,0,1,1_2,1,1,1,1,2", 131},
      {29, "1,1,1,1,1_1,0,0,1,1_0,0,0,0,1_1,0,0,1,1_1,1,1,1,1", 106},
      {30, "1,1,1,1,1_1,1,2,1,1_0,1,1,1,0_0,1,1,1,0", 105},
  };
  return grids;
}

// Map text: rows top to bottom separated by "_", cells left to right by ",".
// The first row fixes the width; the result is indexed [column][row].
inline GameMap::Grid parseMapText(std::string_view text) {
  std::vector<std::vector<int>> rows;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('_', start);
    if (end == std::string_view::npos) end = text.size();
    std::vector<int> row;
    std::string cell;
    for (char c : text.substr(start, end - start)) {
      if (c == ',') {
        row.push_back(cell.empty() ? 0 : std::stoi(cell));
        cell.clear();
      } else {
        cell += c;
      }
    }
    row.push_back(cell.empty() ? 0 : std::stoi(cell));
    rows.push_back(row);
    start = end + 1;
  }
  GameMap::Grid grid(rows.front().size());
  for (size_t i = 0; i < grid.size(); ++i)
    for (const auto& row : rows) grid[i].push_back(i < row.size() ? row[i] : 0);
  return grid;
}
