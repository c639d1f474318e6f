/*
 * Keeps one tracked finger in finger_ and turns its events into pointer calls on the stage, which
 * is held weakly, so events after its end do nothing. A Deactivate marks the touch interrupted,
 * and a later move clears the mark.
 */
#include "platform/app/TouchInput.h"

TouchInput::TouchInput(Stage& stage) : stage_(stage.weak_from_this()) {
  deactivate_ = stage.on(EventType::Deactivate, [this](Event&) {
    if (finger_) interrupted_ = true;
  });
}

TouchInput::~TouchInput() {
  if (Stage* s = stage()) s->off(deactivate_);
}

Stage* TouchInput::stage() const {
  auto s = stage_.lock();
  return s ? static_cast<Stage*>(s.get()) : nullptr;
}

void TouchInput::down(int64_t finger, double px, double py) {
  Stage* s = stage();
  if (!s) return;
  if (finger_ && interrupted_) {
    // The lift of a finger the system took away never came: that touch is over.
    finger_.reset();
    s->pointerCancel();
  }
  if (finger_) return;  // a second finger: no jump, no second press
  finger_ = finger;
  interrupted_ = false;
  lastX_ = px, lastY_ = py;
  s->pointerMove(px, py);
  s->pointerDown(px, py);
}

void TouchInput::move(int64_t finger, double px, double py) {
  Stage* s = stage();
  // An empty finger_ equals no id, so moves without a tracked finger are dropped as well.
  if (!s || finger_ != finger) return;
  interrupted_ = false;
  lastX_ = px, lastY_ = py;
  s->pointerMove(px, py);
}

void TouchInput::up(int64_t finger, double px, double py) {
  Stage* s = stage();
  if (!s || finger_ != finger) return;
  finger_.reset();
  if (interrupted_) {
    interrupted_ = false;
    s->pointerCancel();
    return;
  }
  // A lift at a new place moves the pointer there first; at the last known place pointerUp alone
  // is enough.
  if (px != lastX_ || py != lastY_) s->pointerMove(px, py);
  s->pointerUp(px, py);
}
