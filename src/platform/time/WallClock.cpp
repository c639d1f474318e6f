#include "platform/time/WallClock.h"

#include <chrono>

namespace {
std::optional<int64_t> fixedMs;
int64_t shiftMs = 0;  // added to the system clock
}  // namespace

int64_t WallClock::nowMs() {
  if (fixedMs) return *fixedMs;
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + shiftMs;
}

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
