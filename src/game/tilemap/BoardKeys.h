#pragma once

#include <memory>

#include "mavik/ui/MvkFocusArea.h"

class GameMap;

// The board by keyboard: the arrows move the focused cell (over holes to
// the next cell that way), Enter or Space tap it, and with the focused tile
// selected an arrow toward a tile next to it makes that move as a drag
// would. Everything goes through the board's own press, drag and release.
class BoardKeys : public MvkFocusArea {
 public:
  explicit BoardKeys(const std::shared_ptr<GameMap>& board) : board_(board) {}

  bool onArrow(int dx, int dy) override;
  void onPress() override;
  Rect ringRect() const override;
  std::string focusName() const override;

  // The board as a screen reader's table: a place is a cell, named by its value.
  int rows() const override;
  int columns() const override;
  std::string accessName() const override;
  bool hasPlace(int column, int row) const override;
  std::string placeName(int column, int row) const override;
  bool placeSelected(int column, int row) const override;
  Rect placeRect(int column, int row) const override;
  bool focusedPlace(int& column, int& row) const override;
  void focusPlace(int column, int row) override;

 private:
  void settle() const;  // the focus on a cell that exists, the first one else

  std::weak_ptr<GameMap> board_;
  mutable int i_ = 0, j_ = 0;
};
