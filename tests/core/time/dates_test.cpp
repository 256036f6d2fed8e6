/*
 * Checks the calendar arithmetic and the file time conversions against fixed reference values.
 * Dates go to day numbers and back, so an error in either direction shows. The last test also
 * covers how a clock is put in place for a scope.
 */
#include "core/time/dates.h"

#include <gtest/gtest.h>

#include "core/time/clock.h"

namespace orvex {
namespace {

// Day numbers and weekdays computed with Python's proleptic Gregorian
// datetime module (date - date(1970, 1, 1), isoweekday() % 7 + 1).
TEST(Dates, DayNumbersAndWeekdaysMatchReference) {
  // Day 0 is 1970-01-01, a Thursday, which is 5 when Sunday is 1. Earlier dates have negative day
  // numbers, so division must round down there.
  struct Case {
    int y, m, d;
    std::int64_t days;
    int weekday;
  } cases[] = {
      {1, 1, 1, -719162, 2},        {1582, 10, 15, -141427, 6}, {1601, 1, 1, -134774, 2},
      {1900, 2, 28, -25509, 4},     {1970, 1, 1, 0, 5},         {2000, 2, 29, 11016, 3},
      {2012, 2, 29, 15399, 4},      {2013, 3, 5, 15769, 3},     {2038, 1, 19, 24855, 3},
      {9999, 12, 31, 2932896, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DaysFromCivil(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(WeekdayOf(c.y, c.m, c.d), c.weekday) << c.y << "-" << c.m << "-" << c.d;
    int y = 0, m = 0, d = 0;
    CivilFromDays(c.days, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
}

// Years run from 1 to 9999. A century year is a leap year only if 400 divides it: 2000 is, 1900 is
// not.
TEST(Dates, Validity) {
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_FALSE(IsValidDate(1900, 2, 29));
  EXPECT_FALSE(IsValidDate(2013, 2, 29));
  EXPECT_FALSE(IsValidDate(2013, 4, 31));
  EXPECT_FALSE(IsValidDate(2013, 13, 1));
  EXPECT_FALSE(IsValidDate(2013, 0, 1));
  EXPECT_FALSE(IsValidDate(2013, 1, 0));
  EXPECT_FALSE(IsValidDate(0, 1, 1));
  EXPECT_FALSE(IsValidDate(10000, 1, 1));
}

// Hours below 9 fall on the day before: 05:00 on 5 March is 20:00 on 4 March. A refused input is
// still copied to the outputs, which start at zero here to show it.
TEST(Dates, JstToUtIsNineHoursEarlier) {
  struct JstCase {
    int y, m, d, h, ey, em, ed, eh;
    bool ok;
  } jsts[] = {
      {2013, 3, 5, 5, 2013, 3, 4, 20, true},   {2013, 3, 5, 9, 2013, 3, 5, 0, true},
      {2013, 1, 1, 0, 2012, 12, 31, 15, true}, {2013, 3, 5, 24, 2013, 3, 5, 24, false},
      {2013, 3, 5, -1, 2013, 3, 5, -1, false}, {2013, 2, 30, 12, 2013, 2, 30, 12, false},
  };
  for (const auto& c : jsts) {
    int y = 0, m = 0, d = 0, h = 0;
    EXPECT_EQ(JstToUt(c.y, c.m, c.d, c.h, y, m, d, h), c.ok);
    // The packed number fits an int for these years; a case with a year from 2148 on would
    // overflow.
    EXPECT_EQ(y * 1000000 + m * 10000 + d * 100 + h,
              c.ey * 1000000 + c.em * 10000 + c.ed * 100 + c.eh);
  }
}

TEST(Clock, FileTimeForm) {
  // 2014-01-07 21:05:09 UTC in 100 ns units since 1601 (Python reference).
  const LocalDateTime t{2014, 1, 7, 21, 5, 9, 0};
  EXPECT_EQ(FileTimeFromDateTime(t), 130336023090000000ULL);
  EXPECT_EQ(DateTimeFromFileTime(130336023090000000ULL), t);
  EXPECT_EQ(FileTimeFromUnix(0), 116444736000000000ULL);
  std::int64_t s = 0, ns = 0;
  // One unit is 100 ns, so 15 units past the Unix epoch are 0 seconds and 1500 ns.
  FileTimeToUnix(116444736000000000ULL + 15, s, ns);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(ns, 1500);

  FixedClock fixed(t);
  {
    ScopedClock scope(fixed);
    EXPECT_EQ(CurrentClock().Now(), t);
    EXPECT_EQ(CurrentClock().NowFileTime(), 130336023090000000ULL);
  }
  // The end of the scope must take the fixed clock out again, since it is a local object.
  EXPECT_NE(&CurrentClock(), &fixed);
}

}  // namespace
}  // namespace orvex
