#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/Registry.h"
#include "game/playtest/BoardState.h"
#include "game/playtest/PlaytestGame.h"
#include "mavik/utils/MvkCSV.h"

// The carried level table's rows, as the playtest plays them.
inline const std::vector<PlaytestLevel>& carriedLevels() {
  static const std::vector<PlaytestLevel> levels = [] {
    MvkCSV table(Registry::readLevelTable(), "\t");
    return PlaytestGame::levels(table);
  }();
  return levels;
}

// A board at rest from a picture: rows top to bottom split by "/", one
// character a cell: "#" a hole, "." empty, "1"–"9", "*" a star.
inline BoardState stateOf(std::string_view picture, int score = 0, int objective = 100) {
  BoardState s;
  std::vector<std::string> rows(1);
  for (char c : picture) {
    if (c == '/')
      rows.emplace_back();
    else
      rows.back().push_back(c);
  }
  s.width = static_cast<int>(rows.front().size());
  s.height = static_cast<int>(rows.size());
  s.values.assign(static_cast<size_t>(s.width) * s.height, -1);
  for (int j = 0; j < s.height; ++j)
    for (int i = 0; i < s.width && i < int(rows[j].size()); ++i) {
      char c = rows[j][i];
      s.values[i * s.height + j] = c == '#' ? -1 : c == '.' ? 0 : c == '*' ? 10 : c - '0';
    }
  s.score = score;
  s.objective = objective;
  return s;
}
