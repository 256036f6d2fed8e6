/*
 * Converts between calendar dates and day numbers, and builds weekdays and a time-zone shift on
 * them. The conversions count years from March, which puts the leap day last, and check nothing
 * themselves; the shift validates both its input and its result.
 */
#include "core/time/dates.h"

namespace orvex {

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  if (year < kMinDateYear || year > kMaxDateYear) return false;
  // A bad month has 0 days, so no day passes.
  return day >= 1 && day <= DaysInMonth(year, month);
}

// The well-known era-based conversion (eras of 400 years, March-based years).
std::int64_t DaysFromCivil(int year, int month, int day) {
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  // Rounds down for negative years, keeping yoe in 0..399: y = -1 gives era -1 and yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (month + 9) % 12;
  // The first term is the days before the month, with March as 0: April gives 155 / 5 = 31, May
  // 308 / 5 = 61.
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // The corrections remove leap days before dividing: the last day of an era, 146096, gives 145999
  // / 365 = 399, where a plain division would give 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

int WeekdayOfDays(std::int64_t days) {
  // 1970-01-01 was a Thursday (5).
  std::int64_t r = (days + 4) % 7;  // 0 = Sunday
  // Day -5 leaves -1, which becomes 6 and so Saturday.
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

int WeekdayOf(int year, int month, int day) {
  return WeekdayOfDays(DaysFromCivil(year, month, day));
}

bool JstToUt(int year, int month, int day, int hour, int& yearOut, int& monthOut, int& dayOut,
             int& hourOut) {
  yearOut = year;
  monthOut = month;
  dayOut = day;
  hourOut = hour;
  if (!IsValidDate(year, month, day) || hour < 0 || hour > 23) return false;
  const std::int64_t hours = DaysFromCivil(year, month, day) * 24 + hour - 9;
  std::int64_t days = hours / 24;
  std::int64_t h = hours % 24;
  if (h < 0) {
    h += 24;
    --days;
  }
  int y = 0, m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  // The first nine hours of 0001-01-01 fall into year 0 and are refused, with the outputs still
  // holding the input.
  if (!IsValidDate(y, m, d)) return false;
  yearOut = y;
  monthOut = m;
  dayOut = d;
  hourOut = static_cast<int>(h);
  return true;
}

}  // namespace orvex
