/*
 * Supplies the current time through a replaceable clock and converts between Unix seconds, file
 * times and calendar fields. A global pointer selects the installed clock, and a static system
 * clock answers while it is null. The calendar conversions go through Unix seconds and day numbers
 * and apply no time zone.
 */
#include "core/time/clock.h"

#include <time.h>

#include "core/time/dates.h"

namespace orvex {

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDelta = 11644473600LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;

SystemClock& TheSystemClock() {
  static SystemClock clock;
  return clock;
}

Clock* g_clock = nullptr;

}  // namespace

LocalDateTime SystemClock::Now() const {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm {};
  ::localtime_r(&ts.tv_sec, &tm);
  LocalDateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  // A leap second can appear as 60, so it is held at 59.
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return t;
}

FileTime SystemClock::NowFileTime() const {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

FileTime FixedClock::NowFileTime() const { return FileTimeFromDateTime(now_); }

Clock& CurrentClock() { return g_clock ? *g_clock : TheSystemClock(); }

void SetClock(Clock* clock) { g_clock = clock; }

FileTime FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
  const std::int64_t s = seconds + kEpochDelta;
  // Tested while still signed, since the cast below would turn a negative count into a huge file
  // time.
  if (s < 0) return 0;
  return static_cast<FileTime>(s) * kTicksPerSecond + static_cast<FileTime>(nanoseconds / 100);
}

void FileTimeToUnix(FileTime ft, std::int64_t& seconds, std::int64_t& nanoseconds) {
  // The subtraction is done in signed arithmetic, so times before 1970 give negative seconds.
  seconds = static_cast<std::int64_t>(ft / kTicksPerSecond) - kEpochDelta;
  nanoseconds = static_cast<std::int64_t>(ft % kTicksPerSecond) * 100;
}

FileTime FileTimeFromDateTime(const LocalDateTime& t) {
  const std::int64_t days = DaysFromCivil(t.year, t.month, t.day);
  const std::int64_t secs = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  return FileTimeFromUnix(secs, static_cast<std::int64_t>(t.millisecond) * 1000000);
}

LocalDateTime DateTimeFromFileTime(FileTime ft) {
  std::int64_t secs = 0, nanos = 0;
  FileTimeToUnix(ft, secs, nanos);
  std::int64_t days = secs / 86400;
  std::int64_t rem = secs % 86400;
  // Division truncates toward zero: one second before 1970 gives day 0 and rest -1, corrected here
  // to day -1 and 86399, which is 23:59:59.
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  LocalDateTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rem / 3600);
  t.minute = static_cast<int>(rem / 60 % 60);
  t.second = static_cast<int>(rem % 60);
  t.millisecond = static_cast<int>(nanos / 1000000);
  return t;
}

}  // namespace orvex
