/*
 * Keeps delayed calls sorted by due time and moves time from one event to the next. advance() and
 * runNextCall() both go through advanceTo(), which stops at each call or tween event up to the
 * target, so callbacks see now() at their own moment and not at the end of the tick. Callbacks may
 * add or cancel calls while this runs.
 */
#include "platform/time/FrameClock.h"

#include <algorithm>
#include <limits>

#include "platform/tween/Tweens.h"

FrameClock& FrameClock::main() {
  static FrameClock clock;
  return clock;
}

FrameClock::CallId FrameClock::later(double delay, std::function<void()> fn, const void* owner,
                                     std::weak_ptr<const void> guard) {
  // A guard that never pointed at anything leaves the call unguarded.
  std::weak_ptr<const void> none;
  // Neither pointer ordering before the other means the guard shares no owner, like an empty one.
  // expired() alone could not tell that from a guard whose object has died.
  bool guarded = guard.owner_before(none) || none.owner_before(guard);
  Call call{nextId_++, now_ + std::max(delay, 0.0), std::move(fn), owner, std::move(guard),
            guarded};
  // upper_bound places the new call after those with the same due time, so equal times run in the
  // order they were asked for.
  auto at = std::upper_bound(calls_.begin(), calls_.end(), call.due,
                             [](double due, const Call& c) { return due < c.due; });
  calls_.insert(at, std::move(call));
  return nextId_ - 1;
}

void FrameClock::cancel(CallId id) {
  std::erase_if(calls_, [id](const Call& c) { return c.id == id; });
}

void FrameClock::cancelOwnedBy(const void* owner) {
  // Calls made without an owner carry null, so matching on null would drop all of them.
  if (!owner) return;
  std::erase_if(calls_, [owner](const Call& c) { return c.owner == owner; });
}

bool FrameClock::hasCallsOwnedBy(const void* owner) const {
  return owner && std::any_of(calls_.begin(), calls_.end(),
                              [owner](const Call& c) { return c.owner == owner; });
}

void FrameClock::reset() {
  // nextId_ is not set back, so an id kept from before the reset can not cancel a newer call.
  calls_.clear();
  Tweens::killAll();
  now_ = 0;
}

bool FrameClock::runNextCallDueBy(double t) {
  if (calls_.empty() || calls_.front().due > t) return false;
  // The call leaves the list before it runs, since fn may change calls_ and invalidate any
  // reference into it.
  Call call = std::move(calls_.front());
  calls_.erase(calls_.begin());
  now_ = std::max(now_, call.due);
  // A dead guard still counts as a call taken, so that the caller's loop goes on to the next one.
  if (call.guarded && call.guard.expired()) return true;
  call.fn();
  return true;
}

double FrameClock::nextChange() const {
  double nextCall = calls_.empty() ? std::numeric_limits<double>::infinity() : calls_.front().due;
  if (this != &main()) return nextCall;
  return std::min(nextCall, Tweens::nextChange(now_));
}

void FrameClock::advance(double seconds) { advanceTo(now_ + std::max(seconds, 0.0)); }

bool FrameClock::runNextCall() {
  if (calls_.empty()) return false;
  advanceTo(calls_.front().due);
  return true;
}

// With calls at 0.3 and 0.7 and a target of 1.0, time stands at 0.3, then 0.7, then 1.0.
void FrameClock::advanceTo(double target) {
  bool tweens = this == &main();
  for (;;) {
    double nextCall = calls_.empty() ? std::numeric_limits<double>::infinity() : calls_.front().due;
    double nextTween = tweens ? Tweens::nextEventTime() : std::numeric_limits<double>::infinity();
    double next = std::min(nextCall, nextTween);
    if (next > target) break;
    now_ = std::max(now_, next);
    // Tweens reach this moment first (their completions run), then the calls due at it.
    if (tweens) Tweens::update(now_);
    // The front is looked up afresh each time, so a call added with no delay by another call still
    // runs at this moment.
    while (runNextCallDueBy(now_)) {
    }
  }
  now_ = std::max(now_, target);
  // Brings running tweens from the last event up to the target itself.
  if (tweens) Tweens::update(now_);
}
