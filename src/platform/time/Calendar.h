#pragma once

#include <cstdint>

// The Gregorian calendar in UTC, counted in 64-bit milliseconds since
// 1970-01-01 00:00:00: every moment a clock can give, before 1970 or far
// past 2038 and 2262, reads as its own date.
struct CalendarDate {
  int64_t year = 1970;
  int month = 1, day = 1;  // 1 to 12, 1 to 31
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

namespace Calendar {

// Days from 1970-01-01 to that day (negative before it).
int64_t daysFromCivil(int64_t year, int month, int day);
int daysInMonth(int64_t year, int month);
// The date of a moment.
CalendarDate dateOf(int64_t msSinceEpoch);
// The moment of a date, when every field is within its range (the day
// within its month, the year from 1 to 9999); false otherwise.
bool momentOf(const CalendarDate& date, int64_t& msSinceEpoch);

}  // namespace Calendar
