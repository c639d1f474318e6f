#include "game/tilemap/Tile.h"

Tile::Tile(int i, int j, double restScale) : i(i), j(j), restScale_(restScale) {
  name = cellName(i, j);
}

std::string Tile::cellName(int i, int j) { return std::to_string(i) + "_" + std::to_string(j); }

int Tile::reduced(int v) {
  // The board never writes more than 20; anything larger is still brought
  // into 1–10 rather than left as a value no cell can show.
  while (v > 10) v -= 10;
  return v;
}

void Tile::setValue(int v) {
  if (v < 0) return;
  value_ = reduced(v);
  starShown_ = value_ == 10;
}

void Tile::setValueWOScale(int v) {
  if (v <= 0) return;
  value_ = reduced(v);
  starShown_ = value_ == 10;
}
