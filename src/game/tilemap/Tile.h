#pragma once

#include <string>

#include "mavik/core/MvkClip.h"

// One cell of the board: its place, its value (0 empty, 1 to 9, 10 a star)
// and its selected flag. The value writes hold the cell's rules; the
// pictures and animations of the skin are layered on by the board view.
class Tile : public MvkClip {
 public:
  Tile(int i = 0, int j = 0, double restScale = 1);

  static std::string cellName(int i, int j);  // "2_1": column 2, row 1

  int value() const { return value_; }
  // The normal write: negative values are ignored, values above 10 keep
  // their excess over 10 (13 → 3, 20 → a star).
  void setValue(int v);
  // Lands a shuffled value without growing; 0 or below is ignored.
  void setValueWOScale(int v);

  bool selected() const { return selected_; }
  void setSelected(bool on) { selected_ = on; }

  // The star picture, hidden at once by an explosion that empties the cell later.
  bool starShown() const { return starShown_; }
  void hideStar() { starShown_ = false; }

  double restScale() const { return restScale_; }

  std::string typeName() const override { return "Tile"; }

  int i, j;
  bool isLocked = false;  // the shuffle's: a target of the arrangement, waiting for its value

 private:
  static int reduced(int v);

  int value_ = 0;
  bool selected_ = false;
  bool starShown_ = false;
  double restScale_;
};
