#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The one clock of the game, advanced in ticks of 1/60 s in a window as
// headless (the windowed loop runs as many as real time owes); within one
// advance, delayed calls and tween steps happen at their exact times, in
// time order. Only the game's clock (main) drives the tweens; a clock of
// one's own runs its delayed calls alone.
class FrameClock {
 public:
  using CallId = uint64_t;

  static FrameClock& main();

  double now() const { return now_; }

  // Moves time forward by seconds (negative counts as 0), running every
  // delayed call and tween event that falls due on the way.
  void advance(double seconds);
  // Moves time forward to the next delayed call and runs every call due
  // then; false when no call waits.
  bool runNextCall();

  // Runs fn once, delay seconds from now. An owner groups calls for
  // cancelOwnedBy; a guard, when given, must still be alive for fn to run.
  CallId later(double delay, std::function<void()> fn, const void* owner = nullptr,
               std::weak_ptr<const void> guard = {});
  void cancel(CallId id);
  void cancelOwnedBy(const void* owner);
  bool hasCallsOwnedBy(const void* owner) const;
  int pendingCalls() const { return static_cast<int>(calls_.size()); }
  // The time of the next change the clock will make: the next delayed call
  // or tween start, now while a tween runs; infinity when nothing waits.
  double nextChange() const;

  // Drops every call and tween and sets time to 0 (tests, a new run).
  void reset();

 private:
  struct Call {
    CallId id;
    double due;
    std::function<void()> fn;
    const void* owner;
    std::weak_ptr<const void> guard;
    bool guarded;
  };
  bool runNextCallDueBy(double t);
  void advanceTo(double target);

  double now_ = 0;
  CallId nextId_ = 1;
  std::vector<Call> calls_;  // kept in (due, id) order
};
