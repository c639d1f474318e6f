#pragma once

// One place of the board as its rules see it: the column, the row, the value
// (0 empty, 1 to 9, 10 a star), the selected flag and the shuffle's lock. The
// rules change a cell only through these writes; the board on screen shows
// each cell as a Tile, which adds its looks and animations to them, and the
// playtest's boards use plain cells, which show nothing.
class Cell {
 public:
  explicit Cell(int i = 0, int j = 0) : i(i), j(j) {}
  virtual ~Cell() = default;
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;

  int value() const { return value_; }
  // The normal write: negative values are ignored, values above 10 keep
  // their excess over 10 (13 → 3, 20 → a star).
  virtual void setValue(int v) {
    if (v >= 0) value_ = reduced(v);
  }
  // Lands a shuffled value; 0 or below is ignored, the value is stored as given.
  virtual void setValueWOScale(int v) {
    if (v > 0) value_ = v;
  }

  bool selected() const { return selected_; }
  virtual void setSelected(bool on) { selected_ = on; }

  // The explosion hides the star at once and empties the cell later.
  virtual void hideStar() {}

  int i, j;
  bool isLocked = false;  // the shuffle's: a target of the arrangement, waiting for its value
  int index = -1;         // the cell's place in its board's tile list

 protected:
  static int reduced(int v) {
    // The board never writes more than 20; anything larger is still brought
    // into 1–10 rather than left as a value no cell can show.
    while (v > 10) v -= 10;
    return v;
  }

  int value_ = 0;
  bool selected_ = false;
};
