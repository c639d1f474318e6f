#include "platform/time/WallClock.h"

#include <chrono>

namespace {
std::optional<int64_t> fixed;
}

int64_t WallClock::nowMs() {
  if (fixed) return *fixed;
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void WallClock::set(std::optional<int64_t> ms) { fixed = ms; }
