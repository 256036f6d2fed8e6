#include "engine/almanac/qreki.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/text/cp932.h"
#include "core/text/text_routines.h"
#include "engine/almanac/astro.h"
#include "engine/almanac_fixtures.h"

namespace orvex {
namespace {

using testing::AlmanacCsv;
using testing::Int;
using testing::LongNum;
using testing::SplitIsoDate;

TEST(NormaliseAngle, RemovesWholeTurns) {
  struct Case { long double x, expected; };
  const Case cases[] = {{0, 0},     {30, 30},   {360, 0},   {720, 0},
                        {390, 30},  {-30, 330}, {-360, 360}, {-390, 330}};
  for (const Case& c : cases)
    EXPECT_EQ(NormaliseAngle(c.x), c.expected) << static_cast<double>(c.x);
}

TEST(Rokuyo, NamesAndIndices) {
  const char* names[] = {"先勝", "友引", "先負", "仏滅", "大安", "赤口"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(cp932::ToUtf8(RokuyoName(i)), names[i]);
    EXPECT_EQ(RokuyoIndex(RokuyoName(i)), i);
  }
  EXPECT_EQ(RokuyoName(6), "");
  EXPECT_EQ(RokuyoName(-1), "");
  EXPECT_EQ(RokuyoIndex(""), 6);
  EXPECT_EQ(RokuyoIndex(CP932("大安吉日")), 6);
  EXPECT_EQ(RokuyoIndex("x"), 6);
}

// The routines against an independent exact evaluation of the same formulas
// (tools/almanac_formulas.py) at 19:00 JST of a few days.
TEST(QrekiExact, AgreesWithTheTranscribedFormulas) {
  AlmanacCsv csv("qreki_exact.csv");
  ASSERT_EQ(csv.rows().size(), 11u);
  for (const auto& r : csv.rows()) {
    const int y = Int(r, "y"), m = Int(r, "m"), d = Int(r, "d");
    SCOPED_TRACE(::testing::PrintToString(y * 10000 + m * 100 + d));
    double f = 0;
    const int z = JstToJulianDay(f, y, m, d, 19, 0, 0);
    const long double t = static_cast<long double>(z) + f - 0.125L;
    EXPECT_NEAR(static_cast<double>(t), static_cast<double>(LongNum(r, "t")), 1e-9);
    const long double ut = t - 0.375L;
    const long double T =
        (ut - std::floor(ut) + 0.5L) / 36525 + (std::floor(ut) - 2451545) / 36525;
    EXPECT_NEAR(static_cast<double>(SunLongitude(T)), std::stod(r.at("sun_longitude")), 1e-9);
    EXPECT_NEAR(static_cast<double>(MoonLongitude(T)), std::stod(r.at("moon_longitude")), 1e-9);
    long double lon = -1;
    EXPECT_NEAR(static_cast<double>(SolarTermBefore(t, 90, lon) - LongNum(r, "term90")), 0, 1e-9);
    EXPECT_EQ(lon, Int(r, "term90_lon"));
    EXPECT_NEAR(static_cast<double>(NewMoonBefore(t) - LongNum(r, "new_moon")), 0, 1e-9);

    const KyuDate k(y, m, d, 19, 0, 0);
    EXPECT_EQ(k.year, Int(r, "year"));
    EXPECT_EQ(k.leap, Int(r, "leap"));
    EXPECT_EQ(k.month, Int(r, "month"));
    EXPECT_EQ(k.day, Int(r, "day"));
    EXPECT_EQ(RokuyoIndex(k.rokuyo), Int(r, "rokuyo"));
    EXPECT_NEAR(static_cast<double>(k.moonAge - LongNum(r, "moon_age")), 0, 1e-9);
    EXPECT_NEAR(static_cast<double>(k.moonAgeNoon - LongNum(r, "moon_age_noon")), 0, 1e-9);
    EXPECT_NEAR(static_cast<double>(k.illumination - LongNum(r, "illumination")), 0, 1e-9);
    EXPECT_EQ(k.phase, Int(r, "phase"));
  }
}

// Lunar new year (1/1, 先勝) as published.
TEST(KyuDate, LunarNewYears) {
  const int days[][3] = {{2013, 2, 10}, {2014, 1, 31}, {2015, 2, 19}, {2016, 2, 8},
                         {2018, 2, 16}, {2019, 2, 5},  {2020, 1, 25}, {2021, 2, 12},
                         {2022, 2, 1},  {2023, 1, 22}, {2024, 2, 10}, {2025, 1, 29},
                         {2026, 2, 17}};
  for (const auto& d : days) {
    const KyuDate k(d[0], d[1], d[2], 19, 0, 0);
    EXPECT_EQ(k.month * 100 + k.day, 101) << d[0] << "-" << d[1] << "-" << d[2];
    EXPECT_EQ(k.leap, 0);
    EXPECT_EQ(k.year, d[0]);
    EXPECT_EQ(cp932::ToUtf8(k.rokuyo), "先勝");
    // The day before is the last day of month 12 of the year before.
    int y = d[0], m = d[1], dd = d[2];
    AddDays(y, m, dd, -1);
    const KyuDate before(y, m, dd, 19, 0, 0);
    EXPECT_EQ(before.month, 12);
    EXPECT_EQ(before.year, d[0] - 1);
  }
}

TEST(KyuDate, YearAndLeapMonthRules) {
  // January in lunar month 11 belongs to the previous year; late December in
  // lunar month 11 keeps its year.
  const KyuDate jan(2000, 1, 1, 19, 0, 0);
  EXPECT_EQ(jan.year * 10000 + jan.month * 100 + jan.day, 19991125);
  const KyuDate dec(2025, 12, 31, 19, 0, 0);
  EXPECT_EQ(dec.year * 10000 + dec.month * 100 + dec.day, 20251112);
  // Leap 4th month of 2020 begins on 05-23; its rokuyo follows the repeated
  // number: (4 + 1 - 2) mod 6 = 仏滅.
  const KyuDate leap(2020, 5, 23, 19, 0, 0);
  EXPECT_EQ(leap.leap, 1);
  EXPECT_EQ(leap.month * 100 + leap.day, 401);
  EXPECT_EQ(cp932::ToUtf8(leap.rokuyo), "仏滅");
  const KyuDate plain(2020, 4, 23, 19, 0, 0);
  EXPECT_EQ(plain.leap, 0);
  EXPECT_EQ(plain.month * 100 + plain.day, 401);
  EXPECT_EQ(cp932::ToUtf8(plain.rokuyo), "仏滅");
  // 2033 (the calendar's own approximation, not corrected): the leap month
  // falls after month 7.
  const KyuDate late(2033, 8, 25, 19, 0, 0);
  EXPECT_EQ(late.leap, 1);
  EXPECT_EQ(late.month * 100 + late.day, 701);
  // Month 2 day 1 is 友引.
  const KyuDate second(2023, 2, 20, 19, 0, 0);
  EXPECT_EQ(second.month * 100 + second.day, 201);
  EXPECT_EQ(cp932::ToUtf8(second.rokuyo), "友引");
}

// Day by day against the months of the old calendar built from the ephemeris
// (tools/almanac_ephem.py). The approximation of the series moves a month's
// first day where a new moon or a principal term falls close to midnight;
// those spans are listed here and keep the approximation's values.
TEST(KyuDate, DayByDayAgainstTheEphemerisCalendar) {
  AlmanacCsv csv("months_1999_2031.csv");
  ASSERT_GT(csv.rows().size(), 390u);
  struct Month { long first; int number; int leap; };
  std::vector<Month> months;
  for (const auto& r : csv.rows()) {
    int y, m, d;
    SplitIsoDate(r.at("first_day"), y, m, d);
    months.push_back({static_cast<long>(ModifiedJulianDay(y, m, d)), Int(r, "month"),
                      Int(r, "leap")});
  }
  // Spans of civil days (yyyymmdd, both ends included) on which the old
  // calendar of these routines differs from the reference:
  const int knownSpans[][2] = {
      // New moon of 2017-02-26 at 23:58 JST: the series put it after
      // midnight, so month 1 gets a 30th day and month 2 starts a day late.
      {20170226, 20170327},
  };
  std::set<int> known;
  for (const auto& span : knownSpans) {
    int ky = span[0] / 10000, km = span[0] / 100 % 100, kd = span[0] % 100;
    while (ky * 10000 + km * 100 + kd <= span[1]) {
      known.insert(ky * 10000 + km * 100 + kd);
      AddDays(ky, km, kd, 1);
    }
  }
  std::set<int> differing;
  int y = 2000, m = 1, d = 1;
  std::size_t i = 0;
  while (y <= 2030) {
    const long mjd = static_cast<long>(ModifiedJulianDay(y, m, d));
    while (i + 1 < months.size() && months[i + 1].first <= mjd) ++i;
    const Month& ref = months[i];
    const int refDay = static_cast<int>(mjd - ref.first) + 1;
    const KyuDate k(y, m, d, 19, 0, 0);
    const int ymd = y * 10000 + m * 100 + d;
    const bool same = k.month == ref.number && k.leap == ref.leap && k.day == refDay &&
                      RokuyoIndex(k.rokuyo) == (ref.number + refDay - 2) % 6;
    if (!same) differing.insert(ymd);
    AddDays(y, m, d, 1);
  }
  EXPECT_EQ(differing, known);
}

}  // namespace
}  // namespace orvex
