#pragma once

#include <string>
#include <vector>

#include "game/Registry.h"
#include "game/meta/MissionVO.h"
#include "game/tilemap/GameMap.h"
#include "mavik/utils/MvkCSV.h"

// The level table the game carries, as boards for tests: each row's map and
// objective.
struct LevelGrid {
  int level;
  std::string map;
  int objective;
};

// The board's grid for a map text, read as a level's map is.
inline GameMap::Grid gridOf(std::string map) {
  MissionVO mission;
  mission.map = std::move(map);
  return mission.grid();
}

inline std::vector<LevelGrid> levelGrids() {
  MvkCSV table(Registry::readLevelTable(), "\t");
  std::vector<LevelGrid> grids;
  for (int n = 0; n <= int(table.getMaxInField("LEVEL")); ++n) {
    MissionVO mission(table.getLineAt("LEVEL", n));
    auto grid = mission.grid();
    int h = grid.empty() ? 0 : int(grid.front().size());
    grids.push_back({n, mission.map, MissionVO::objective(&mission, int(grid.size()), h)});
  }
  return grids;
}
