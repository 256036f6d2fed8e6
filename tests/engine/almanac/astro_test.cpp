#include "engine/almanac/astro.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/text/text_routines.h"
#include "engine/almanac_fixtures.h"

namespace orvex {
namespace {

using testing::AlmanacCsv;
using testing::Int;
using testing::LongNum;
using testing::Num;
using testing::SplitIsoDate;

TEST(AstroTables, RowCountsAndTheRowsThatDifferFromTheirNeighbours) {
  EXPECT_EQ(SunLongitudeTerms().size(), 16u);
  EXPECT_EQ(SunDistanceTerms().size(), 8u);
  EXPECT_EQ(MoonLongitudeTerms().size(), 61u);
  EXPECT_EQ(MoonLatitudeTerms().size(), 45u);
  EXPECT_EQ(MoonParallaxTerms().size(), 43u);
  EXPECT_EQ(MoonLongitudeTerms()[12].rate, 513179.9);
  EXPECT_EQ(MoonParallaxTerms()[41].amplitude, 0.0000006);
  EXPECT_EQ(SunLongitudeTerms()[1].amplitude, -0.0048);
  EXPECT_EQ(SunDistanceTerms()[1].amplitude, -0.000042);
}

TEST(JulianDays, KnownDaysAndTheCalendarSwitch) {
  EXPECT_EQ(ModifiedJulianDay(2000, 1, 1), 51544);
  EXPECT_EQ(ModifiedJulianDay(2000, 3, 1), 51604);  // across a leap February
  double f = -1;
  EXPECT_EQ(JulianDay(f, 2000, 1, 1, 12, 0, 0), 2451545);
  EXPECT_EQ(f, 0.0);
  EXPECT_EQ(JulianDay(f, 2000, 1, 1, 0, 0, 0), 2451544);
  EXPECT_EQ(f, 0.5);
  EXPECT_EQ(JulianDay(f, 2000, 1, 1, 10, 0, 0), 2451544);
  EXPECT_DOUBLE_EQ(f, 0.5 + 10.0 / 24);
  // 1582-10-04 (Julian) is followed by 1582-10-15 (Gregorian).
  const int before = JulianDay(f, 1582, 10, 4, 12, 0, 0);
  EXPECT_EQ(before, 2299160);
  EXPECT_EQ(JulianDay(f, 1582, 10, 15, 12, 0, 0), before + 1);
  EXPECT_EQ(JulianDay(f, 1582, 10, 14, 12, 0, 0), before + 10);  // still Julian

  struct Case { int z; double f; int y, m, d, h, mi, s; };
  const Case cases[] = {
      {2451544, 0.5, 2000, 1, 1, 0, 0, 0},
      {2451545, 0.0, 2000, 1, 1, 12, 0, 0},
      {2451544, 0.9166666666666667, 2000, 1, 1, 10, 0, 0},
      {2299160, 0.0, 1582, 10, 4, 12, 0, 0},
      {2299161, 0.0, 1582, 10, 15, 12, 0, 0},
      // A fraction that rounds to 86400 seconds: hour 24 of the same day.
      {2451544, 0.5 - 0.4 / 86400, 1999, 12, 31, 24, 0, 0},
      {2299160, 0.5 - 0.4 / 86400, 1582, 10, 4, 24, 0, 0},
  };
  for (const Case& c : cases) {
    int y, m, d, h, mi, s;
    JulianDayToDate(y, m, d, h, mi, s, c.z, c.f);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.z << " " << c.f;
    EXPECT_EQ(h * 10000 + mi * 100 + s, c.h * 10000 + c.mi * 100 + c.s) << c.z << " " << c.f;
  }
}

TEST(JulianDays, JstMomentsMoveNineHoursBack) {
  double f = 0;
  EXPECT_EQ(JstToJulianDay(f, 2000, 1, 1, 19, 0, 0), 2451544);
  EXPECT_DOUBLE_EQ(f, 0.5 + 10.0 / 24);
  EXPECT_EQ(JstToJulianDay(f, 2000, 1, 1, 5, 30, 0), 2451544);  // 1999-12-31 20:30 UT
  EXPECT_DOUBLE_EQ(f, 20.5 / 24 - 0.5);
  // An invalid hour is passed on unchanged: 24:00 of the day itself.
  EXPECT_EQ(JstToJulianDay(f, 2000, 1, 1, 24, 0, 0), 2451545);
  EXPECT_DOUBLE_EQ(f, 0.5);
}

// Every formula against an independent exact evaluation
// (tools/almanac_formulas.py), so that a mistyped coefficient shows even where
// it stays inside the tolerances of the sky.
TEST(AstroExact, AgreesWithTheTranscribedFormulas) {
  AlmanacCsv csv("astro_exact.csv");
  ASSERT_EQ(csv.rows().size(), 11u);
  for (const auto& r : csv.rows()) {
    const int y = Int(r, "y"), m = Int(r, "m"), d = Int(r, "d");
    SCOPED_TRACE(::testing::PrintToString(y * 10000 + m * 100 + d));
    EXPECT_EQ(ModifiedJulianDay(y, m, d), Num(r, "mjd"));
    const long double t = ModifiedJulianDay(y, m, d) + 19.0L / 24 - 0.375L;
    EXPECT_NEAR(static_cast<double>(MoonLonAtMjd(t)), Num(r, "moon_lon_mjd"), 1e-9);
    EXPECT_NEAR(static_cast<double>(SunLonAtMjd(t)), Num(r, "sun_lon_mjd"), 1e-9);
    EXPECT_NEAR(MoonAge(y, m, d, 19), Num(r, "moon_age"), 1e-9);
    double f = 0;
    const int z = JstToJulianDay(f, y, m, d, 19, 0, 0);
    EXPECT_EQ(z, Int(r, "jd"));
    EXPECT_EQ(f, Num(r, "jd_frac"));
    double sunLon = 0, moonLon = 0, moonLat = 0;
    EXPECT_EQ(SunPosition(sunLon, z, f), Int(r, "sun_km"));
    EXPECT_NEAR(sunLon, Num(r, "sun_lon"), 1e-9);
    EXPECT_EQ(MoonPosition(moonLon, moonLat, z, f), Int(r, "moon_km"));
    EXPECT_NEAR(moonLon, Num(r, "moon_lon"), 1e-9);
    EXPECT_NEAR(moonLat, Num(r, "moon_lat"), 1e-9);
  }
}

TEST(MoonPosition, NegativeLatitudeComesOutBelow360) {
  double f = 0, lon = 0, lat = 0;
  const int z = JstToJulianDay(f, 2002, 1, 13, 19, 0, 0);  // about -2.15 degrees
  MoonPosition(lon, lat, z, f);
  EXPECT_GT(lat, 355.0);
  EXPECT_LT(lat, 360.0);
}

// The explicit series against the ephemeris (tools/almanac_ephem.py):
// apparent ecliptic coordinates of date at 19:00 JST, every 23 days.
TEST(AstroSky, AgreesWithTheEphemeris) {
  AlmanacCsv csv("sky_1999_2030.csv");
  ASSERT_GT(csv.rows().size(), 500u);
  auto angle = [](double a, double b) { return std::remainder(a - b, 360.0); };
  for (const auto& r : csv.rows()) {
    int y, m, d;
    SplitIsoDate(r.at("date"), y, m, d);
    SCOPED_TRACE(r.at("date"));
    double f = 0, sunLon = 0, moonLon = 0, moonLat = 0;
    const int z = JstToJulianDay(f, y, m, d, 19, 0, 0);
    const int sunKm = SunPosition(sunLon, z, f);
    const int moonKm = MoonPosition(moonLon, moonLat, z, f);
    EXPECT_NEAR(angle(sunLon, Num(r, "sun_lon")), 0, 0.02);
    EXPECT_NEAR(sunKm, Num(r, "sun_km"), 10000);
    EXPECT_NEAR(angle(moonLon, Num(r, "moon_lon")), 0, 0.025);
    EXPECT_NEAR(angle(moonLat, Num(r, "moon_lat")), 0, 0.01);
    EXPECT_NEAR(moonKm, Num(r, "moon_km"), 30);
    const double age = MoonAge(y, m, d, 19);
    const double ref = Num(r, "moon_age");
    if (age > 0.02 && ref > 0.02) {
      EXPECT_NEAR(age, ref, 0.02);
    }
  }
}

// The plain iteration can end one or two months off near a new moon close to
// the sun's zero crossing; such results are taken from the right new moon.
TEST(MoonAge, StaysWithinTheMonthEveryDay) {
  const double month = 360 / 12.1818;
  int y = 1999, m = 1, d = 1;
  int days = 0;
  while (y <= 2030) {
    const double age = MoonAge(y, m, d, 19);
    ASSERT_GE(age, 0.0) << y << "-" << m << "-" << d;
    ASSERT_LT(age, 29.9) << y << "-" << m << "-" << d;  // the longest lunation
    ASSERT_TRUE(AddDays(y, m, d, 1));
    ++days;
  }
  EXPECT_EQ(days, 11688);

  EXPECT_NEAR(MoonAge(2023, 4, 18, 19), 27.69, 0.01);  // the plain iteration: 57.1
  EXPECT_NEAR(MoonAge(2023, 4, 19, 19), 28.69, 0.01);
  // A lunation longer than the series' month keeps the plain result (the new
  // moon of 2000-01-06 18:14 UT, 29.65 days before).
  EXPECT_NEAR(MoonAge(2000, 2, 5, 19), 29.655, 0.01);
  // Ages just above the mean month but within the series' own month.
  for (auto [yy, mm, dd] : {std::tuple{2002, 1, 13}, {2010, 4, 14}, {2011, 4, 3}, {2019, 3, 6}}) {
    const double age = MoonAge(yy, mm, dd, 19);
    EXPECT_GT(age, 29.53) << yy << "-" << mm << "-" << dd;
    EXPECT_LE(age, month) << yy << "-" << mm << "-" << dd;
  }
}

}  // namespace
}  // namespace orvex
