/*
 * Turns touches, wheel turns and focus changes into the x position of a row. A press starts
 * tracking, a move beyond the threshold makes it a drag, and the release hands the last speed to a
 * coasting phase that frame events advance until the row rests within its ends. While a touch is
 * tracked, wheel and focus are ignored. Nodes are held weakly, so the handlers look them up again
 * and give up when one is gone.
 */
#include "platform/scroll/TouchScroller.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Stage.h"
#include "platform/time/FrameClock.h"

namespace {

double now() { return FrameClock::main().now(); }

constexpr double MAX_SPEED = 6000;  // pixels per second: a flick never flies further

}  // namespace

TouchScroller::TouchScroller(const NodePtr& content, const NodePtr& container, Rect viewport,
                             Settings settings)
    : content_(content), container_(container), viewport_(viewport), settings_(settings) {
  container->clipRect = viewport;
  content->x = viewport.x;
  // The listeners capture this, so they must be taken off before the object dies; the destructor
  // does that through dispose().
  pressListener_ = container->on(EventType::Press, [this](Event& e) { onPress(e); });
  wheelListener_ = container->on(EventType::Wheel, [this](Event& e) { onWheel(e); });
  focusListener_ = container->on(EventType::Focus, [this](Event& e) {
    if (e.target) reveal(*e.target);
  });
}

TouchScroller::~TouchScroller() { dispose(); }

void TouchScroller::dispose() {
  unwatchStage();
  if (auto container = container_.lock()) {
    container->off(pressListener_);
    container->off(wheelListener_);
    container->off(focusListener_);
  }
  // Zero means no listener. With the ids cleared and the pointers reset, a second call, such as
  // the destructor's after an explicit dispose(), changes nothing.
  pressListener_ = wheelListener_ = focusListener_ = 0;
  tracking_ = dragging_ = coasting_ = false;
  container_.reset();
  content_.reset();
}

// Viewport x 20, width 300 and content reaching to 800 give 20 + 300 - 800 = -480. A row shorter
// than the viewport gets maxX(), so it can not scroll and the clamps never see their bounds
// reversed.
double TouchScroller::minX() const {
  auto content = content_.lock();
  if (!content) return maxX();
  double right = content->boundsIn(content.get()).right();
  return std::min(maxX(), viewport_.x + viewport_.width - right);
}

void TouchScroller::onPress(Event& e) {
  auto content = content_.lock();
  auto container = container_.lock();
  Stage* stage = container ? container->stage() : nullptr;
  if (!content || !stage) return;
  isTap_ = true;
  tracking_ = true;
  dragging_ = false;
  if (coasting_) {
    // The touch catches the moving row; its items stay deaf until release.
    coasting_ = false;
    velocity_ = 0;
  }
  pressX_ = e.stageX;
  startContentX_ = content->x;
  samples_.assign(1, Sample{now(), content->x});
  if (!moveListener_) {
    stage_ = stage->weak_from_this();
    moveListener_ = stage->on(EventType::Move, [this](Event& m) { onMove(m.stageX); });
    releaseListener_ = stage->on(EventType::Release, [this](Event&) { onRelease(); });
  }
}

void TouchScroller::onMove(double stageX) {
  auto content = content_.lock();
  auto container = container_.lock();
  if (!tracking_ || !content || !container) return;
  if (!dragging_) {
    if (std::abs(stageX - pressX_) <= settings_.minDragPixels) return;
    dragging_ = true;
    isTap_ = false;
    setMoving(true);
    // The row follows the finger from here, without a jump.
    pressX_ = stageX;
    startContentX_ = content->x;
  }
  // The finger's travel in the container's own coordinates.
  double dx = container->globalToLocal({stageX, 0}).x - container->globalToLocal({pressX_, 0}).x;
  // Counted from the start of the drag, not from the last position, so that the elastic give is
  // applied once to the whole travel.
  content->x = bounded(startContentX_ + dx);
  double t = now();
  samples_.push_back({t, content->x});
  while (samples_.size() > 2 && samples_.front().t < t - 2 * VELOCITY_WINDOW)
    samples_.erase(samples_.begin());
}

void TouchScroller::onRelease() {
  if (!tracking_) return;
  tracking_ = false;
  if (auto stage = stage_.lock()) {
    stage->off(moveListener_);
    stage->off(releaseListener_);
  }
  moveListener_ = releaseListener_ = 0;
  velocity_ = 0;
  if (dragging_) {
    dragging_ = false;
    // The speed of the last moments of the drag: a finger that rested gives none.
    double t = now();
    const Sample& last = samples_.back();
    for (const Sample& s : samples_) {
      // Samples before the window are too old to count, and those as recent as the last would
      // divide by zero. Released at 1.00 s with x 100 at 0.85, 80 at 0.92 and 50 at 0.98, the
      // speed is (50 - 80) / 0.06 = -500.
      if (s.t < t - VELOCITY_WINDOW || s.t >= last.t) continue;
      velocity_ = (last.x - s.x) / (last.t - s.t);
      break;
    }
    if (last.t < t - VELOCITY_WINDOW) velocity_ = 0;
    velocity_ = std::clamp(velocity_, -MAX_SPEED, MAX_SPEED);
  }
  startCoasting();
}

void TouchScroller::startCoasting() {
  auto content = content_.lock();
  if (!content) return;
  bool inside = content->x >= minX() && content->x <= maxX();
  // A row let go past an end must coast even without speed, since onFrame() is what springs it
  // back.
  if (std::abs(velocity_) < STOP_SPEED && inside) {
    stop();
    return;
  }
  coasting_ = true;
  setMoving(true);
  lastFrame_ = now();
  if (!frameListener_) {
    if (auto container = container_.lock(); container && container->stage()) {
      Stage* stage = container->stage();
      stage_ = stage->weak_from_this();
      frameListener_ = stage->on(EventType::EnterFrame, [this](Event&) { onFrame(); });
    }
  }
}

void TouchScroller::onFrame() {
  auto content = content_.lock();
  // A press that catches the row leaves the frame listener in place, so frames can still arrive
  // while coasting_ is false.
  if (!coasting_ || !content) return;
  double t = now(), dt = t - lastFrame_;
  lastFrame_ = t;
  if (dt <= 0) {
    if (Stage* stage = content->stage()) stage->requestNextFrame();
    return;
  }
  double x = content->x + velocity_ * dt;
  double lo = minX(), hi = maxX();
  if (x > hi || x < lo) {
    // Past an end: the speed dies quickly and a spring pulls the row back.
    double end = x > hi ? hi : lo;
    velocity_ *= std::exp(-25 * dt);
    double over = (x - end) * std::exp(-SPRING * dt);
    over = std::clamp(over, -settings_.maxOverscrollPixels, settings_.maxOverscrollPixels);
    // The decay alone never quite reaches the end, so within half a pixel and at low speed x snaps
    // to it; the stop test below needs x inside the range.
    x = std::abs(over) < 0.5 && std::abs(velocity_) < STOP_SPEED ? end : end + over;
  } else {
    // Scaled by the time passed so that the frame rate does not matter: 1/30 s keeps 0.95 squared,
    // or 0.9025, just as two frames of 1/60 s do.
    velocity_ *= std::pow(FRICTION, dt * 60);
  }
  content->x = x;
  if (std::abs(velocity_) < STOP_SPEED && x >= lo && x <= hi) {
    stop();
  } else if (Stage* stage = content->stage()) {
    stage->requestNextFrame();  // still coasting: the loop keeps ticking
  }
}

void TouchScroller::stop() {
  coasting_ = false;
  velocity_ = 0;
  if (auto stage = stage_.lock(); stage && frameListener_) stage->off(frameListener_);
  frameListener_ = 0;
  if (!tracking_) setMoving(false);
}

void TouchScroller::onWheel(const Event& e) {
  auto content = content_.lock();
  if (!content || tracking_) return;
  if (coasting_) stop();
  // Turning the wheel towards the user, or to the right, shows what lies further right.
  double dx = (e.wheelY - e.wheelX) * settings_.wheelStepPixels;
  content->x = std::clamp(content->x + dx, minX(), maxX());
}

void TouchScroller::reveal(const Node& item) {
  auto content = content_.lock();
  auto container = container_.lock();
  if (!content || !container || !content->contains(&item) || tracking_) return;
  if (coasting_) stop();
  // The item's span in the container's coordinates, with a margin of a tenth of the viewport.
  Rect b = item.boundsIn(container.get());
  double margin = viewport_.width / 10;
  double left = viewport_.x + margin, right = viewport_.x + viewport_.width - margin;
  // With a viewport at 0, 300 wide, an item from 290 to 350 ends past 270 and gives dx = 270 - 350
  // = -80.
  double dx = 0;
  if (b.width > right - left || b.x < left)
    dx = left - b.x;
  else if (b.right() > right)
    dx = right - b.right();
  content->x = std::clamp(content->x + dx, minX(), maxX());
}

void TouchScroller::setMoving(bool moving) {
  if (auto content = content_.lock()) content->mouseChildren = !moving;
}

// With give at 40, a row pulled 80 past an end shows 40 * (1 - 1 / 2) = 20, and one pulled 400
// shows about 33.
double TouchScroller::bounded(double x) const {
  double lo = minX(), hi = maxX(), give = settings_.maxOverscrollPixels;
  // Past an end the row gives half the finger's travel at first, never more than give.
  auto elastic = [give](double over) { return give * (1 - 1 / (1 + over / (2 * give))); };
  if (x > hi) return hi + elastic(x - hi);
  if (x < lo) return lo - elastic(lo - x);
  return x;
}

void TouchScroller::unwatchStage() {
  if (auto stage = stage_.lock()) {
    if (moveListener_) stage->off(moveListener_);
    if (releaseListener_) stage->off(releaseListener_);
    if (frameListener_) stage->off(frameListener_);
  }
  moveListener_ = releaseListener_ = frameListener_ = 0;
  stage_.reset();
}
