/*
 * Gives the current time in milliseconds from a fixed value if one is set, else from the system
 * clock plus a shift. Sums that leave the 64-bit range stop at its end instead of wrapping.
 */
#include "platform/time/WallClock.h"

#include <time.h>

#include <limits>

namespace {
std::optional<int64_t> fixedMs;
int64_t shiftMs = 0;  // added to the system clock
std::function<int64_t(int64_t)> observer;
}  // namespace

int64_t WallClock::saturatingAdd(int64_t a, int64_t b) {
  int64_t sum;
  // A sum overflows only when both terms have the same sign, so the sign of b tells which end was
  // passed.
  if (__builtin_add_overflow(a, b, &sum))
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return sum;
}

int64_t WallClock::msFromSystem(int64_t seconds, int64_t nanoseconds) {
  int64_t ms;
  if (__builtin_mul_overflow(seconds, int64_t(1000), &ms))
    return seconds > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  // Part milliseconds are dropped: 5 s and 999999999 ns give 5999.
  return saturatingAdd(ms, nanoseconds / 1000000);
}

namespace {
int64_t reading() {
  if (fixedMs) return *fixedMs;
  // Not std::chrono::system_clock: its nanoseconds in 64 bits wrap in 2262.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return WallClock::saturatingAdd(WallClock::msFromSystem(now.tv_sec, now.tv_nsec), shiftMs);
}
}  // namespace

// What the observer returns is the time reported, so it can replace the reading as well as see it.
int64_t WallClock::nowMs() { return observer ? observer(reading()) : reading(); }

void WallClock::setObserver(std::function<int64_t(int64_t)> o) { observer = std::move(o); }

void WallClock::set(std::optional<int64_t> ms) {
  fixedMs = ms;
  // Clearing the shift means set() with no value returns to the plain system time.
  shiftMs = 0;
}

void WallClock::advance(int64_t ms) {
  if (fixedMs)
    *fixedMs = saturatingAdd(*fixedMs, ms);
  else
    shiftMs = saturatingAdd(shiftMs, ms);
}

bool WallClock::fixed() { return fixedMs.has_value(); }
