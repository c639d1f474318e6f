/*
 * Converts between millisecond counts and calendar dates by pure integer arithmetic, with no
 * tables of years and no system time zone. Both directions use years that begin in March, which
 * puts the leap day last, so month lengths follow one formula and January and February belong to
 * the year before.
 */
#include "platform/time/Calendar.h"

namespace {

constexpr int64_t MS_PER_DAY = 86400000;

// C++ division rounds toward zero, which would put moments before 1970 on the wrong day. One
// millisecond before the epoch, -1 / 86400000 is 0, and the correction makes it -1, the day
// before.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

namespace Calendar {

// Days of 400-year eras from 0000-03-01, as civil calendars are usually
// counted: each era holds 146097 days, whatever the century.
int64_t daysFromCivil(int64_t year, int month, int day) {
  int64_t y = year - (month <= 2);
  int64_t era = floorDiv(y, 400);
  int64_t yoe = y - era * 400;                          // 0 to 399
  int64_t mp = month > 2 ? month - 3 : month + 9;       // March is 0
  // The fraction yields the days before each month counted from March: 0 for March, 31 for April,
  // 61 for May.
  int64_t doy = (153 * mp + 2) / 5 + day - 1;           // 0 to 365
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // 0 to 146096
  // 719468 is the number of days from 0000-03-01 to 1970-01-01, so the epoch itself comes out as
  // 0.
  return era * 146097 + doe - 719468;
}

int daysInMonth(int64_t year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

CalendarDate dateOf(int64_t ms) {
  int64_t days = floorDiv(ms, MS_PER_DAY);
  int64_t inDay = ms - days * MS_PER_DAY;  // 0 to one day
  int64_t z = days + 719468;
  int64_t era = floorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. On the last day of an era, 146096 - 100 + 4 -
  // 1 = 145999 gives year 399, where plain division would give 400.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  CalendarDate d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted with the previous March year, so they get the year back
  // here.
  d.year = yoe + era * 400 + (d.month <= 2);
  d.hour = static_cast<int>(inDay / 3600000);
  d.minute = static_cast<int>(inDay / 60000 % 60);
  d.second = static_cast<int>(inDay / 1000 % 60);
  d.millisecond = static_cast<int>(inDay % 1000);
  return d;
}

bool momentOf(const CalendarDate& d, int64_t& ms) {
  // The month is tested before daysInMonth() is asked about it, and ms is left untouched when any
  // field is out of range.
  if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > daysInMonth(d.year, d.month) || d.hour < 0 || d.hour > 23 || d.minute < 0 ||
      d.minute > 59 || d.second < 0 || d.second > 59 || d.millisecond < 0 || d.millisecond > 999)
    return false;
  ms = daysFromCivil(d.year, d.month, d.day) * MS_PER_DAY + d.hour * 3600000LL +
       d.minute * 60000LL + d.second * 1000LL + d.millisecond;
  return true;
}

}  // namespace Calendar
