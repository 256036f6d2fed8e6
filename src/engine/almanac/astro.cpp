/*
 * Computes positions of the sun and moon as a mean motion plus a sum of periodic terms, and
 * converts between civil dates and day numbers. MoonAge turns the civil hour into a day count,
 * then runs Newton steps on the difference of the two explicit longitudes until it reaches a new
 * moon. SunPosition and MoonPosition take a split Julian Day, turn it into centuries and sum the
 * coefficient tables instead. The tables are constant and no call leaves state behind, so the
 * functions can be called in any order. What must not be mixed is the time unit: a table's rates
 * only fit the unit of T it was written for.
 */
#include "engine/almanac/astro.h"

#include <array>
#include <cmath>

#include "core/time/dates.h"

namespace orvex {
namespace {

// --- Table series (T in Julian centuries) ---------------------------------

// The second row's amplitude is a plain amplitude here (the old-calendar
// routines multiply it by T).
constexpr std::array<SeriesTerm, 16> kSunLongitude{{
    {1.9147, 35999.05, 267.52}, {-0.0048, 35999.05, 267.52},
    {0.02, 71998.1, 265.1},     {0.002, 32964, 158},
    {0.0018, 19, 159},          {0.0018, 445267, 208},
    {0.0015, 45038, 254},       {0.0013, 22519, 352},
    {0.0007, 65929, 45},        {0.0007, 3035, 110},
    {0.0007, 9038, 64},         {0.0006, 33718, 316},
    {0.0005, 155, 118},         {0.0005, 2281, 221},
    {0.0004, 29930, 48},        {0.0004, 31557, 161},
}};

constexpr std::array<SeriesTerm, 8> kSunDistance{{
    {0.016706, 35999.05, 177.53}, {-0.000042, 35999.05, 177.53},
    {0.000139, 71998, 175},       {0.000031, 445267, 298},
    {0.000016, 32964, 68},        {0.000016, 45038, 164},
    {0.000005, 22519, 233},       {0.000005, 33718, 226},
}};

// Row 13 has the rate 513179.9 here; the explicit series and the old-calendar
// routines use 513197.9 for the same row.
constexpr std::array<SeriesTerm, 61> kMoonLongitude{{
    {6.2888, 477198.868, 44.963}, {1.274, 413335.35, 10.74},
    {0.6583, 890534.22, 145.7},   {0.2136, 954397.74, 179.93},
    {0.1851, 35999.05, 87.53},    {0.1144, 966404, 276.5},
    {0.0588, 63863.5, 124.2},     {0.0571, 377336.3, 13.2},
    {0.0533, 1367733.1, 280.7},   {0.0458, 854535.2, 148.2},
    {0.0409, 441199.8, 47.4},     {0.0347, 445267.1, 27.9},
    {0.0304, 513179.9, 222.5},    {0.0154, 75870, 41},
    {0.0125, 1443603, 52},        {0.011, 489205, 142},
    {0.0107, 1303870, 246},       {0.01, 1431597, 315},
    {0.0085, 826671, 111},        {0.0079, 449334, 188},
    {0.0068, 926533, 323},        {0.0052, 31932, 107},
    {0.005, 481266, 205},         {0.004, 1331734, 283},
    {0.004, 1844932, 56},         {0.004, 133, 29},
    {0.0038, 1781068, 21},        {0.0037, 541062, 259},
    {0.0028, 1934, 145},          {0.0027, 918399, 182},
    {0.0026, 1379739, 17},        {0.0024, 99863, 122},
    {0.0023, 922466, 163},        {0.0022, 818536, 151},
    {0.0021, 990397, 357},        {0.0021, 71998, 85},
    {0.0021, 341337, 16},         {0.0018, 401329, 274},
    {0.0016, 1856938, 152},       {0.0012, 1267871, 249},
    {0.0011, 1920802, 186},       {0.0009, 858602, 129},
    {0.0008, 1403732, 98},        {0.0007, 790672, 114},
    {0.0007, 405201, 50},         {0.0007, 485333, 186},
    {0.0007, 27864, 127},         {0.0006, 111869, 38},
    {0.0006, 2258267, 156},       {0.0005, 1908795, 90},
    {0.0005, 1745069, 24},        {0.0005, 509131, 242},
    {0.0004, 39871, 223},         {0.0004, 12006, 187},
    {0.0003, 958465, 340},        {0.0003, 381404, 354},
    {0.0003, 349472, 337},        {0.0003, 1808933, 58},
    {0.0003, 549197, 220},        {0.0003, 4067, 70},
    {0.0003, 2322131, 191},
}};

// Degrees. There is no mean value to add to these rows: their sum is the whole latitude, so it is
// negative for about half of each cycle.
constexpr std::array<SeriesTerm, 45> kMoonLatitude{{
    {5.1281, 483202.019, 3.273}, {0.2806, 960400.89, 138.24},
    {0.2777, 6003.15, 48.31},    {0.1733, 407332.2, 52.43},
    {0.0554, 896537.4, 104},     {0.0463, 69866.7, 82.5},
    {0.0326, 1373736.2, 239},    {0.0172, 1437599.8, 273.2},
    {0.0093, 884531, 187},       {0.0088, 471196, 87},
    {0.0082, 371333, 55},        {0.0043, 547066, 217},
    {0.0042, 1850935, 14},       {0.0034, 443331, 230},
    {0.0025, 860538, 106},       {0.0022, 481268, 308},
    {0.0022, 1337737, 241},      {0.0021, 105866, 80},
    {0.0019, 924402, 141},       {0.0018, 820668, 153},
    {0.0018, 519201, 181},       {0.0018, 1449606, 10},
    {0.0015, 42002, 46},         {0.0015, 928469, 121},
    {0.0015, 996400, 316},       {0.0014, 29996, 129},
    {0.0013, 447203, 6},         {0.0013, 37935, 65},
    {0.0011, 1914799, 48},       {0.001, 1297866, 288},
    {0.0009, 1787072, 340},      {0.0008, 972407, 235},
    {0.0007, 1309873, 205},      {0.0006, 559072, 134},
    {0.0006, 1361730, 322},      {0.0005, 848532, 190},
    {0.0005, 419339, 149},       {0.0005, 948395, 222},
    {0.0004, 2328134, 149},      {0.0004, 1024264, 352},
    {0.0003, 932536, 282},       {0.0003, 1409735, 57},
    {0.0003, 2264270, 115},      {0.0003, 1814936, 16},
    {0.0003, 335334, 57},
}};

// Row 42 has the amplitude 0.0000006 (ten times smaller than its neighbours).
constexpr std::array<SeriesTerm, 43> kMoonParallax{{
    {0.05182, 477198.868, 134.963}, {0.00953, 413335.35, 100.74},
    {0.007842, 890534.22, 235.7},   {0.002824, 954397.74, 269.93},
    {0.000858, 1367733.1, 10.7},    {0.000531, 854535.2, 238.2},
    {0.0004, 377336.3, 103.2},      {0.000319, 441199.8, 137.4},
    {0.000271, 445267, 118},        {0.000263, 513198, 312},
    {0.000197, 489205, 232},        {0.000173, 1431597, 45},
    {0.000167, 1303870, 336},       {0.000111, 35999, 178},
    {0.000103, 826671, 201},        {0.000084, 63864, 214},
    {0.000083, 926533, 53},         {0.000078, 1844932, 146},
    {0.000073, 1781068, 111},       {0.000064, 1331734, 13},
    {0.000063, 449334, 278},        {0.000041, 481266, 295},
    {0.000034, 918399, 272},        {0.000033, 541062, 349},
    {0.000031, 922466, 253},        {0.00003, 75870, 131},
    {0.000029, 990397, 87},         {0.000026, 818536, 241},
    {0.000023, 553069, 266},        {0.000019, 1267871, 339},
    {0.000013, 1403732, 188},       {0.000013, 341337, 106},
    {0.000013, 401329, 4},          {0.000012, 2258267, 246},
    {0.000011, 1908795, 180},       {0.000011, 858602, 219},
    {0.00001, 1745069, 114},        {0.000009, 790672, 204},
    {0.000007, 2322131, 281},       {0.000007, 1808933, 148},
    {0.000006, 485333, 276},        {0.0000006, 99863, 212},
    {0.000005, 405201, 140},
}};

// --- Explicit series -------------------------------------------------------

// Sine terms A * sin(B * T + C) of the sun's longitude, T in Julian years.
constexpr std::array<SeriesTerm, 18> kSunLonExplicit{{
    {0.02, 719.981, 355.05},   {0.0048, 19.341, 234.95},
    {0.002, 329.64, 247.1},    {0.0018, 4452.67, 297.8},
    {0.0018, 0.2, 251.3},      {0.0015, 450.37, 343.2},
    {0.0013, 225.18, 81.4},    {0.0008, 659.29, 132.5},
    {0.0007, 90.38, 153.3},    {0.0007, 30.35, 206.8},
    {0.0006, 337.18, 29.8},    {0.0005, 1.5, 207.4},
    {0.0005, 22.81, 291.2},    {0.0004, 315.56, 234.9},
    {0.0004, 299.3, 157.3},    {0.0004, 720.02, 21.1},
    {0.0003, 1079.97, 352.5},  {0.0003, 44.43, 329.7},
}};

// Same digits as kDegreeToRadian, but kept in long double. Where long double is wider than double,
// swapping one for the other changes the last digits of the explicit series.
constexpr long double kDegToRadL = 0.017453292519943L;
// 64 seconds added to the time of the explicit series.
constexpr long double kTimeCorrection = 0.00074074L;
// Tied to the row order of kMoonLongitude: a row inserted or moved above this one would put the
// replacement rate on the wrong term.
constexpr int kMoonRateFixRow = 12;  // 0-based: the 13th moon-longitude row
constexpr long double kMoonRateFix = 513197.9L;

// fmod keeps the sign of x, hence the second step: 750 gives 30 at once, while -30 stays -30 and
// needs the added turn to become 330.
long double Wrap360(long double x) {
  x = std::fmod(x, 360.0L);
  if (x < 0) x += 360.0L;
  return x;
}

// Takes one pass per full turn, so the work grows with the distance from the year 2000: a moon
// longitude 0.25 centuries later is about 120535 degrees and needs 334 passes. x must be finite
// and of moderate size, or subtracting 360 would not bring it down.
double IntoCircle(double x) {
  while (x < 0) x += 360.0;
  while (x >= 360.0) x -= 360.0;
  return x;
}

// t must be in the unit the rates are given for, and the sum has the unit of the amplitudes. Terms
// are added in table order, in double; another order can change the last digits.
double SumTerms(std::span<const SeriesTerm> terms, double t) {
  double sum = 0;
  for (const SeriesTerm& term : terms)
    sum += term.amplitude * std::cos((term.rate * t + term.phase) * kDegreeToRadian);
  return sum;
}

// Julian centuries from JD 2451545.0 of the moment z + f, worked out in
// extended precision and rounded to double.
double CenturiesOf(int z, double f) {
  long double t = (static_cast<long double>(z) + f - 2451545.0L) / 36525.0L;
  return static_cast<double>(t);
}

// The Newton refinement of MoonAge: up to `rounds` steps on the longitude
// difference; `reduce` brings the difference into (-180, 180] first.
long double RefineNewMoon(long double t, int rounds, bool reduce) {
  for (int i = 0; i < rounds; ++i) {
    // Both longitudes lie within one circle, so g is between -360 and 360 and a single turn added
    // or taken off is enough to reduce it.
    long double g = MoonLonAtMjd(t) - SunLonAtMjd(t);
    if (reduce) {
      if (g > 180.0L) g -= 360.0L;
      if (g <= -180.0L) g += 360.0L;
    }
    // 0.1 degree is about 0.008 day, or 12 minutes, of relative motion. When the rounds run out
    // first, the last t is returned without any signal.
    if (g >= -0.1L && g <= 0.1L) break;
    // Degrees divided by degrees a day give days: a moon 24.3636 degrees ahead of the sun moves t
    // back 2 days. A negative g moves t forward, possibly past the starting moment.
    t -= g / 12.1818L;
  }
  return t;
}

}  // namespace

// The spans view constants with static storage, so they stay valid for the whole run and callers
// own nothing.
std::span<const SeriesTerm> SunLongitudeTerms() { return kSunLongitude; }
std::span<const SeriesTerm> SunDistanceTerms() { return kSunDistance; }
std::span<const SeriesTerm> MoonLongitudeTerms() { return kMoonLongitude; }
std::span<const SeriesTerm> MoonLatitudeTerms() { return kMoonLatitude; }
std::span<const SeriesTerm> MoonParallaxTerms() { return kMoonParallax; }

double ModifiedJulianDay(int year, int month, int day) {
  int y = year;
  int m = month;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (m == 1 || m == 2) {
    y -= 1;
    m += 12;
  }
  // For 2000-01-01, y is 1999 and m is 13: 730134 + 4 - 19 + 336 + 1 - 678912 = 51544. The
  // Gregorian century rule is applied to every year here, unlike in JulianDay.
  return std::floor(365.25 * y) + (y / 400) - (y / 100) +
         std::floor(30.59 * (m - 2)) + day - 678912;
}

long double MoonLonAtMjd(long double mjd) {
  // MJD 51544.5 is JD 2451545.0. T is in centuries here but in years in SunLonAtMjd.
  const long double t = (mjd - 51544.5L + kTimeCorrection) / 36525.0L;
  long double lon = 218.3166L + 481267.8811L * t - 0.0015L * t * t;
  for (std::size_t i = 0; i < kMoonLongitude.size(); ++i) {
    const SeriesTerm& term = kMoonLongitude[i];
    // The shared table keeps its own rate for MoonPosition, so the replacement happens here. The
    // two rates differ by 18 degrees a century, which shifts this term's argument by 4.5 degrees
    // at t = 0.25.
    const long double rate = i == kMoonRateFixRow ? kMoonRateFix
                                                  : static_cast<long double>(term.rate);
    lon += term.amplitude * std::cos((rate * t + term.phase) * kDegToRadL);
  }
  return Wrap360(lon);
}

long double SunLonAtMjd(long double mjd) {
  const long double t = (mjd - 51544.5L + kTimeCorrection) / 365.25L;
  long double lon = 280.4603L + 360.00769L * t +
                    (1.9146L - 0.00005L * t) * std::sin((359.991L * t + 357.538L) * kDegToRadL);
  // These rows are summed as sines although SeriesTerm describes a cosine. Their phases are 90
  // degrees on from the table's: cos(x + 265.1) there is sin(x + 355.1) here.
  for (const SeriesTerm& term : kSunLonExplicit)
    lon += term.amplitude * std::sin((term.rate * t + term.phase) * kDegToRadL);
  return Wrap360(lon);
}

double MoonAge(int year, int month, int day, int hour) {
  // 0.375 day is the nine hours from JST to UT, so 9:00 on 2000-01-01 gives exactly 51544.
  const long double t0 = ModifiedJulianDay(year, month, day) + hour / 24.0L - 0.375L;
  long double t = RefineNewMoon(t0, 6, false);
  long double age = t0 - t;
  if (age >= 0 && age <= kSynodicMonth) return static_cast<double>(age);
  // The sign of age tells which way the search missed. With the moon at 10 and the sun at 350
  // degrees, g is -340 and the first step goes about 27.9 days forward; one month back from there
  // lies about 1.6 days before t0.
  if (age > kSynodicMonth) {
    t += kSynodicMonth;
  } else {
    t -= kSynodicMonth;
    if (age < -kSynodicMonth) t -= kSynodicMonth;
  }
  t = RefineNewMoon(t, 4, false);
  age = t0 - t;
  if (age >= 0 && age <= kSynodicMonth) return static_cast<double>(age);

  // Outside the mean month: either a long lunation (kept as it is) or the
  // unreduced difference led to a wrong new moon. Find the latest new moon at
  // or before t0 on the reduced difference and keep the plain result when it
  // names that new moon.
  long double latest = RefineNewMoon(t0 - std::fmod(age, kSynodicMonth), 20, true);
  // The starting guess is less than a month from t0 because fmod bounds it, but it falls after t0
  // when age is negative. This loop steps back to a new moon that is not in the future.
  for (int i = 0; i < 3 && latest > t0; ++i)
    latest = RefineNewMoon(latest - kSynodicMonth, 20, true);
  // Steps forward while the following new moon is still not after t0, so that latest ends as the
  // last one before it.
  for (int i = 0; i < 3; ++i) {
    const long double next = RefineNewMoon(latest + kSynodicMonth, 20, true);
    if (next > t0) break;
    latest = next;
  }
  const long double fixed = t0 - latest;
  // Two searches that reach the same new moon differ by hundredths of a day at most, while
  // neighbouring new moons are over 29 days apart, so 0.1 day separates the cases clearly.
  if (std::fabs(fixed - age) < 0.1L) return static_cast<double>(age);
  return static_cast<double>(fixed);
}

int JulianDay(double& fraction, int year, int month, int day, int hour,
              int minute, int second) {
  const double seconds = 3600.0 * hour + 60.0 * minute + second;
  const int afternoon = hour >= 12 ? 1 : 0;
  // Julian Days begin at noon. 18:00 gives -0.5 + 0.75 = 0.25 of the day that has begun; 6:00
  // gives 0.5 + 0.25 = 0.75 of the one before, which is why afternoon adds 1 to the day number.
  fraction = (afternoon ? -0.5 : 0.5) + seconds / 86400.0;
  int y = year;
  int m = month;
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  // Integer division truncates towards zero; the -3 makes it round down for negative y, so that y
  // = -1 counts as -1 and not 0.
  int a = afternoon + (year > 0 ? y / 4 : (y - 3) / 4);
  const bool gregorian =
      year > 1582 || (year == 1582 && (month > 10 || (month == 10 && day >= 15)));
  if (gregorian) a += y / 400 - y / 100 + 2;
  // The fifths term supplies the extra days of the 31-day months beyond 30 * m. 2000-01-01 12:00
  // gives 487 + 8 + 729635 + 390 + 1 + 1721024 = 2451545.
  return a + (3 * m + 3) / 5 + 365 * y + 30 * m + day + 1721024;
}

void JulianDayToDate(int& year, int& month, int& day, int& hour, int& minute,
                     int& second, int z, double f) {
  // Moves the day boundary from noon to midnight, after which z names the civil day and f is the
  // time since 0:00.
  if (f >= 0.5) {
    z += 1;
    f -= 0.5;
  } else {
    f += 0.5;
  }
  // Puts back the days the Gregorian calendar leaves out, so the rest can count Julian years: for
  // z = 2299161 this is 11 - 2 + 1 = 10.
  if (z > 2299160) z += (z - 1867216) / 36524 - (z - 1867216) / 146096 + 1;
  z += 1524;
  const int c = static_cast<int>((z - 122.1) / 365.25);
  z -= 365 * c + c / 4;
  // The divisor is slightly above 30.6 so that a month's last day stays in its month: 153 gives e
  // = 4 and day 31, where 30.6 would give 5 and day 0.
  const int e = static_cast<int>(z / 30.6001);
  year = c - 4716;
  month = e - 1;
  if (month > 12) {
    month = e - 13;
    year += 1;
  }
  day = z - static_cast<int>(30.6 * e);
  const int s = static_cast<int>(86400.0 * f + 0.5);
  hour = s / 3600;
  minute = (s % 3600) / 60;
  second = s % 60;
}

int JstToJulianDay(double& fraction, int year, int month, int day, int hour,
                   int minute, int second) {
  int uy = year, um = month, ud = day, uh = hour;
  // On an invalid date the outputs equal the inputs, which is what is used.
  JstToUt(year, month, day, hour, uy, um, ud, uh);
  // The offset is a whole number of hours, so minute and second need no change.
  return JulianDay(fraction, uy, um, ud, uh, minute, second);
}

int SunPosition(double& longitude, int z, double f) {
  const double t = CenturiesOf(z, f);
  double lon = 280.4659 + 36000.7695 * t;
  lon += SumTerms(kSunLongitude, t);
  longitude = IntoCircle(lon);
  const double au = 1.00014 + SumTerms(kSunDistance, t);
  // The cast drops the fraction of a kilometre: with no corrections, 1.00014 AU gives 149618813.
  return static_cast<int>(au * 149597870.0);
}

int MoonPosition(double& longitude, double& latitude, int z, double f) {
  const double t = CenturiesOf(z, f);
  double lon = 218.3162 + 481267.8809 * t;
  lon += SumTerms(kMoonLongitude, t);
  longitude = IntoCircle(lon);
  latitude = IntoCircle(SumTerms(kMoonLatitude, t));
  const double parallax = 0.950725 + SumTerms(kMoonParallax, t);
  // The parallax is the angle the Earth's equatorial radius spans seen from the moon, so a larger
  // one means a nearer moon. The mean 0.950725 degrees gives about 384400 km.
  return static_cast<int>(6378.14 / std::sin(parallax * kDegreeToRadian));
}

}  // namespace orvex
