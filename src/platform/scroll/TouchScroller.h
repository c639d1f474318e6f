#pragma once

#include <memory>
#include <vector>

#include "platform/display/Node.h"

// Scrolls a row of items (the content) sideways inside a container, clipped
// to a viewport: a touch becomes a drag once the finger has moved further
// than a threshold from where it touched, the row then follows the finger,
// keeps its momentum after release and slows down, stops at its ends with a
// short elastic overscroll, and scrolls with the mouse wheel. While the row
// moves, its items take no touches. Sizes in pixels, times from the frame clock.
class TouchScroller {
 public:
  struct Settings {
    double minDragPixels = 10;        // further than this sideways, a touch is a drag
    double wheelStepPixels = 60;      // one wheel notch
    double maxOverscrollPixels = 40;  // past an end, the row gives this much at most
  };
  static constexpr double FRICTION = 0.95;        // speed kept per 1/60 s of coasting
  static constexpr double STOP_SPEED = 20;        // pixels per second: below it the row stops
  static constexpr double VELOCITY_WINDOW = 0.1;  // seconds of drag that give the speed
  static constexpr double SPRING = 14;            // per second: how fast an overscroll comes back

  // Clips the container to the viewport (in the container's coordinates)
  // and listens to its touches and wheel; the content starts at the
  // viewport's left.
  TouchScroller(const NodePtr& content, const NodePtr& container, Rect viewport, Settings settings);
  ~TouchScroller();
  TouchScroller(const TouchScroller&) = delete;
  TouchScroller& operator=(const TouchScroller&) = delete;

  // Whether the current or last touch may still count as a tap: false once
  // it became a drag, true again at the next touch.
  bool isTap() const { return isTap_; }
  bool isDragging() const { return dragging_; }
  // Dragged, coasting or springing back: the items take no touches.
  bool isMoving() const { return dragging_ || coasting_; }
  double velocity() const { return velocity_; }  // pixels per second

  // The content's x at each end: minX when scrolled to the far right.
  double minX() const;
  double maxX() const { return viewport_.x; }

  // Stops listening; the content stays where it is.
  void dispose();

 private:
  void onPress(Event& e);
  void onMove(double stageX);
  void onRelease();
  void onWheel(const Event& e);
  void onFrame();
  void setMoving(bool moving);
  void startCoasting();
  void stop();
  double bounded(double x) const;  // the elastic give past the ends
  void unwatchStage();

  std::weak_ptr<Node> content_, container_;
  Rect viewport_;
  Settings settings_;
  bool isTap_ = true, tracking_ = false, dragging_ = false, coasting_ = false;
  double pressX_ = 0, startContentX_ = 0, velocity_ = 0, lastFrame_ = 0;
  struct Sample {
    double t, x;
  };
  std::vector<Sample> samples_;
  ListenerId pressListener_ = 0, wheelListener_ = 0;
  std::weak_ptr<Node> stage_;
  ListenerId moveListener_ = 0, releaseListener_ = 0, frameListener_ = 0;
};
