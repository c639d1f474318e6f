// The calendar in 64-bit milliseconds: the system's clock, dates and the
// player's identifier hold at 1970, past 2038 (32-bit seconds), past 2262
// (64-bit nanoseconds, where a clock counted in them wraps to the 1670s)
// and up to 9999.
#include "platform/time/Calendar.h"

#include <gtest/gtest.h>

#include <limits>

#include "game/Registry.h"
#include "platform/time/WallClock.h"

namespace {

struct Moment {
  int64_t seconds;  // since 1970, as the system's clock gives them
  CalendarDate date;
  std::string id;  // the player's identifier made at that moment (+ 0.123 s)
};

const std::vector<Moment>& moments() {
  static const std::vector<Moment> all = {
      {0, {1970, 1, 1, 0, 0, 0, 0}, "1970_1_1_0_0_0_123"},
      {2147483648, {2038, 1, 19, 3, 14, 8, 0}, "2038_1_19_3_14_8_123"},
      {9223372800, {2262, 4, 12, 0, 0, 0, 0}, "2262_4_12_0_0_0_123"},
      {10413792000, {2300, 1, 1, 0, 0, 0, 0}, "2300_1_1_0_0_0_123"},
      {253402300799, {9999, 12, 31, 23, 59, 59, 0}, "9999_12_31_23_59_59_123"},
  };
  return all;
}

TEST(Calendar, TheSystemsClockReadsAsItsDateFrom1970To9999) {
  for (const Moment& m : moments()) {
    int64_t ms = WallClock::msFromSystem(m.seconds, 123456789);
    EXPECT_EQ(ms, m.seconds * 1000 + 123) << m.seconds;
    CalendarDate d = Calendar::dateOf(ms);
    EXPECT_EQ(d.year, m.date.year) << m.seconds;
    EXPECT_EQ(d.month, m.date.month) << m.seconds;
    EXPECT_EQ(d.day, m.date.day) << m.seconds;
    EXPECT_EQ(d.hour, m.date.hour) << m.seconds;
    EXPECT_EQ(d.minute, m.date.minute) << m.seconds;
    EXPECT_EQ(d.second, m.date.second) << m.seconds;
    EXPECT_EQ(d.millisecond, 123) << m.seconds;
    // The first run at that moment names the player by it.
    EXPECT_EQ(Registry::momentText(ms), m.id);
    // And back: the script's clock command sets exactly that moment.
    int64_t back = 0;
    ASSERT_TRUE(Calendar::momentOf(m.date, back)) << m.seconds;
    EXPECT_EQ(back, m.seconds * 1000);
  }
  // A clock past what 64-bit milliseconds hold stops at the end, never wraps.
  constexpr int64_t most = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(WallClock::msFromSystem(most / 10, 0), most);
  EXPECT_EQ(WallClock::msFromSystem(-(most / 10), 0), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(WallClock::saturatingAdd(most - 5, 10), most);
  EXPECT_EQ(Calendar::dateOf(most).year, 292278994);
}

TEST(Calendar, MovingTheClockNeverWraps) {
  WallClock::set(int64_t(253402300799999));
  WallClock::advance(std::numeric_limits<int64_t>::max());
  EXPECT_EQ(WallClock::nowMs(), std::numeric_limits<int64_t>::max());
  WallClock::set(std::nullopt);
  // The system's clock now: after 2020, in milliseconds.
  EXPECT_GT(WallClock::nowMs(), int64_t(1577836800000));
}

TEST(Calendar, OnlyDatesThatExistHaveAMoment) {
  int64_t ms = 0;
  EXPECT_TRUE(Calendar::momentOf({2024, 2, 29, 12, 0, 0, 0}, ms));
  EXPECT_EQ(ms, 1709208000000);
  for (CalendarDate d :
       {CalendarDate{2023, 2, 29}, CalendarDate{2100, 2, 29}, CalendarDate{2024, 4, 31},
        CalendarDate{2024, 13, 1}, CalendarDate{2024, 1, 0}, CalendarDate{0, 1, 1},
        CalendarDate{10000, 1, 1}, CalendarDate{2024, 1, 1, 24}})
    EXPECT_FALSE(Calendar::momentOf(d, ms)) << d.year << "-" << d.month << "-" << d.day;
  EXPECT_TRUE(Calendar::momentOf({2000, 2, 29}, ms));  // 2000 is a leap year, 2100 is not
  // Before 1970 counts back.
  CalendarDate before = Calendar::dateOf(-1);
  EXPECT_EQ(before.year, 1969);
  EXPECT_EQ(before.millisecond, 999);
}

}  // namespace
