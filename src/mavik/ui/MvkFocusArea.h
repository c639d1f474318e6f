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
};
