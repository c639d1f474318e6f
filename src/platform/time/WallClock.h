#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// The calendar time, for the few things that need it (the daily gift, the
// player's identifier). Tests set it; nothing else reads the system clock.
// Milliseconds in 64 bits from the system's seconds, so that the calendar
// holds far past 2038 and 2262; sums saturate rather than wrap.
class WallClock {
 public:
  // Milliseconds since 1970-01-01 UTC.
  static int64_t nowMs();
  // Fixes the time (tests, headless runs); nullopt goes back to the system
  // clock, with no shift.
  static void set(std::optional<int64_t> ms);
  // Moves the time the game sees by ms (negative: back), whether fixed or
  // following the system clock; the frame clock is not touched.
  static void advance(int64_t ms);
  static bool fixed();

  // The system's time (seconds and nanoseconds since 1970) in milliseconds,
  // without overflow: a time past what 64-bit milliseconds hold stops there.
  static int64_t msFromSystem(int64_t seconds, int64_t nanoseconds);
  // a + b, stopping at the ends of the 64-bit range.
  static int64_t saturatingAdd(int64_t a, int64_t b);
  // Sees every reading and gives what the reader gets (a session recorder
  // writes each down and holds one moment through a step of the game);
  // none: readings are as they are.
  static void setObserver(std::function<int64_t(int64_t)> observer);
};
