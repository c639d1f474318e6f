#pragma once

#include <string>

#include "platform/display/Geometry.h"

// A part of a screen that takes the arrow keys itself (the board): one stop
// of the Tab order that keeps its own focused place inside.
class MvkFocusArea {
 public:
  virtual ~MvkFocusArea() = default;
  // One step (dx, dy) of an arrow key; false when it had no use here.
  virtual bool onArrow(int dx, int dy) = 0;
  // Enter or Space (a key's own presses on the stage are no pointer use).
  virtual void onPress() = 0;
  // The focused place, in stage pixels; empty when there is none.
  virtual Rect ringRect() const = 0;
  // The focused place's name (for scripts).
  virtual std::string focusName() const = 0;

  // A screen reader reads an area that is a grid of places (the board) as
  // a table: rows × columns, some places missing; 0 rows for no grid.
  virtual int rows() const { return 0; }
  virtual int columns() const { return 0; }
  virtual std::string accessName() const { return ""; }
  virtual bool hasPlace(int /*column*/, int /*row*/) const { return false; }
  virtual std::string placeName(int /*column*/, int /*row*/) const { return ""; }
  virtual bool placeSelected(int /*column*/, int /*row*/) const { return false; }
  virtual Rect placeRect(int /*column*/, int /*row*/) const { return {}; }
  // The focused place, false when there is none; focusing one moves it there.
  virtual bool focusedPlace(int& /*column*/, int& /*row*/) const { return false; }
  virtual void focusPlace(int /*column*/, int /*row*/) {}
};
