#include "platform/time/WallClock.h"

#include <chrono>

namespace {
std::optional<int64_t> fixedMs;
int64_t shiftMs = 0;  // added to the system clock
std::function<int64_t(int64_t)> observer;

int64_t reading() {
  if (fixedMs) return *fixedMs;
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + shiftMs;
}
}  // namespace

int64_t WallClock::nowMs() { return observer ? observer(reading()) : reading(); }

void WallClock::setObserver(std::function<int64_t(int64_t)> o) { observer = std::move(o); }

void WallClock::set(std::optional<int64_t> ms) {
  fixedMs = ms;
  shiftMs = 0;
}

void WallClock::advance(int64_t ms) {
  if (fixedMs)
    *fixedMs += ms;
  else
    shiftMs += ms;
}

bool WallClock::fixed() { return fixedMs.has_value(); }
