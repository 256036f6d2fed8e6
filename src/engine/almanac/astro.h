// Moon and sun for the almanac factors: moon age, ecliptic positions and
// distances of the moon and the sun, and Julian Day conversions.
//
// Angles are degrees, times are Julian Days (JD) or Modified Julian Days (MJD)
// of Universal Time; Japan Standard Time (JST) is UT + 9 hours.
//
// Two independent series are used and they are NOT interchangeable:
//  - the explicit series (MoonLonAtMjd, SunLonAtMjd) on MJD with a fixed
//    64-second correction, evaluated in long double, used by MoonAge;
//  - the table series (SunPosition, MoonPosition) on JD without correction.
// The stored regression formulas were fitted on exactly these values, so the
// coefficients below must stay as they are even where the sky differs.
#pragma once

#include <span>

namespace orvex {

// One term A * cos(B * T + C): amplitude, rate (degrees per unit of T), phase
// (degrees).
struct SeriesTerm {
  double amplitude;
  double rate;
  double phase;
};

// The five coefficient tables of the table series (T in Julian centuries from
// JD 2451545.0). The old-calendar routines share the sun- and moon-longitude
// tables with their own small changes.
std::span<const SeriesTerm> SunLongitudeTerms();   // 16 rows
std::span<const SeriesTerm> SunDistanceTerms();    // 8 rows, amplitudes in AU
std::span<const SeriesTerm> MoonLongitudeTerms();  // 61 rows
std::span<const SeriesTerm> MoonLatitudeTerms();   // 45 rows
std::span<const SeriesTerm> MoonParallaxTerms();   // 43 rows

// Degrees to radians as the series use it.
inline constexpr double kDegreeToRadian = 0.017453292519943;
// The moon's mean motion relative to the sun (degrees a day) and the month
// derived from it (29.55228... days).
inline constexpr double kMoonSunMotion = 12.1818;
inline constexpr long double kSynodicMonth = 360.0L / 12.1818L;

// MJD of 0:00 of the day (2000-01-01 gives 51544).
double ModifiedJulianDay(int year, int month, int day);

// Ecliptic longitudes of the moon and the sun by the explicit series, [0, 360).
long double MoonLonAtMjd(long double mjd);
long double SunLonAtMjd(long double mjd);

// Days since the new moon before hour:00 JST of the day.
//
// The Newton steps compare the unreduced longitude difference; around a new
// moon close to the sun's zero crossing that can end on a wrong new moon
// (2023-04-18 gave about 57 days, not 27.7). Only when the result lies outside
// 0 .. kSynodicMonth is it checked against the latest new moon at or before
// the moment, found with the difference reduced to +-180 degrees: a result
// that names that new moon (a lunation longer than the mean month) is kept as
// it is, any other is replaced by the age from that new moon.
double MoonAge(int year, int month, int day, int hour);

// JD of a UT moment: returns the integer part, the fraction [0, 1) goes to
// `fraction`. Proleptic Julian calendar before 1582-10-15, Gregorian from it.
int JulianDay(double& fraction, int year, int month, int day, int hour,
              int minute, int second);

// The UT civil date and time of JD z + f. A fraction that rounds to 86400
// seconds gives hour 24 of the same day.
void JulianDayToDate(int& year, int& month, int& day, int& hour, int& minute,
                     int& second, int z, double f);

// JulianDay of a JST moment (the hour is moved to UT; an invalid date or hour
// is passed on unchanged).
int JstToJulianDay(double& fraction, int year, int month, int day, int hour,
                   int minute, int second);

// Sun at JD z + f: ecliptic longitude [0, 360) to `longitude`, returns the
// Earth-sun distance in km (truncated).
int SunPosition(double& longitude, int z, double f);

// Moon at JD z + f: ecliptic longitude [0, 360), latitude brought into
// [0, 360) as well (-2 degrees comes out as 358); returns the Earth-moon
// distance in km (truncated).
int MoonPosition(double& longitude, double& latitude, int z, double f);

}  // namespace orvex
