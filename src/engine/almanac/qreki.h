// The old Japanese lunisolar calendar and the six-day rokuyo.
//
// Months begin on the day of a new moon; the month number comes from the
// solar terms (multiples of 30 degrees of the sun's longitude) in it, and in a
// year of thirteen new moons the month without such a term is a leap month
// that repeats the number of the month before.
//
// Times inside are "JST day numbers": the Julian Day of the JST moment read as
// if JST were UT, minus 0.5, so a whole number at 0:00 JST. t - 0.375 + 0.5 is
// the Julian Day of the same moment in UT.
//
// The sun and moon series here are their own: the sun's second longitude term
// is multiplied by T, every argument is normalised before its cosine, and the
// terms are added smallest first. They are an approximation and differ from
// published calendars on a few days (for example 2017-02-26/27 and the leap
// month of 2033); the factor values depend on exactly this approximation.
#pragma once

#include <cstdint>
#include <string>

namespace orvex {

// The x - 360 trunc(x / 360) reduction (for x < 0 the result lies in (0, 360],
// so -360 gives 360).
long double NormaliseAngle(long double x);

// Ecliptic longitudes, [0, 360), T in Julian centuries from JD 2451545.0.
long double SunLongitude(long double T);
long double MoonLongitude(long double T);

// Latest moment at or before t (JST day number) at which the sun's longitude
// was a whole multiple of step (90 or 30); the multiple goes to `longitude`.
long double SolarTermBefore(long double t, int step, long double& longitude);

// Time of the new moon at or before t (JST day number).
long double NewMoonBefore(long double t);

// The rokuyo name of index 0..5 ("先勝", "友引", "先負", "仏滅", "大安", "赤口"),
// the empty text for any other index.
const std::string& RokuyoName(int index);
// 0..5 when the text is one of the six names, else 6.
int RokuyoIndex(const std::string& text);

// One date of the old calendar.
class KyuDate {
 public:
  // The moment y-m-d h:min:s JST.
  KyuDate(std::int16_t y, std::int16_t m, std::int16_t d, std::int16_t h,
          std::int16_t min, std::int16_t s);
  // The moment t (JST day number).
  explicit KyuDate(long double t);

  std::int32_t year = 0;      // lunar year
  std::uint8_t leap = 0;      // 1 in a leap month
  std::int32_t month = 0;     // 1..12 (a leap month repeats the month before)
  std::int32_t day = 0;       // day of the lunar month, from 1
  std::string rokuyo;         // one of the six rokuyo names
  long double moonAge = 0;    // days since the new moon that began the month
  long double moonAgeNoon = 0;   // the same at 12:00 JST of that day
  long double illumination = 0;  // lit part of the disc, percent 0..100
  std::int32_t phase = 0;        // 0..27, 0 = new moon
  long double firstDay = 0;      // only used while building the month table
};

}  // namespace orvex
