#include "engine/almanac/qreki.h"

#include <array>
#include <cmath>

#include "core/text/cp932.h"
#include "engine/almanac/astro.h"

namespace orvex {
namespace {

constexpr long double kDegToRad = 0.017453292519943L;
constexpr long double kOneSecond = 1.0L / 86400.0L;
constexpr long double kJstOffset = 0.375L;  // 9 hours
constexpr int kMoonRateFixRow = 12;         // 0-based: the 13th row
constexpr long double kMoonRateFix = 513197.9L;
// SolarTermBefore converges within six rounds for every date of the years 1
// to 9999; the cap only stops a run-away loop and changes no result.
constexpr int kSolarTermRoundCap = 100;

// Julian centuries from JD 2451545.0 of the UT moment whose JST day number
// (shifted to UT) is whole + part.
long double Centuries(long double whole, long double part) {
  return (part + 0.5L) / 36525.0L + (whole - 2451545.0L) / 36525.0L;
}

long double CenturiesOfMoment(long double t) {
  const long double ut = t - kJstOffset;
  const long double whole = std::floor(ut);
  return Centuries(whole, ut - whole);
}

long double Term(long double amplitude, long double rate, long double phase,
                 long double T) {
  return amplitude * std::cos(kDegToRad * NormaliseAngle(rate * T + phase));
}

struct MonthEntry {
  int number = 0;
  int leap = 0;
  long double firstDay = 0;
};

}  // namespace

long double NormaliseAngle(long double x) {
  if (x < 0) {
    const long double a = -x;
    return 360.0L - (a - 360.0L * std::trunc(a / 360.0L));
  }
  return x - 360.0L * std::trunc(x / 360.0L);
}

long double SunLongitude(long double T) {
  const auto terms = SunLongitudeTerms();
  long double sum = 0;
  // Smallest amplitude first: the table is ordered largest first, and the
  // second row (-0.0048 T) is the smallest after the first row.
  for (std::size_t i = terms.size(); i-- > 2;)
    sum += Term(terms[i].amplitude, terms[i].rate, terms[i].phase, T);
  sum += Term(terms[1].amplitude * T, terms[1].rate, terms[1].phase, T);
  sum += Term(terms[0].amplitude, terms[0].rate, terms[0].phase, T);
  sum += NormaliseAngle(NormaliseAngle(36000.7695L * T) + 280.4659L);
  return NormaliseAngle(sum);
}

long double MoonLongitude(long double T) {
  const auto terms = MoonLongitudeTerms();
  long double sum = 0;
  for (std::size_t i = terms.size(); i-- > 0;) {
    const long double rate = i == kMoonRateFixRow ? kMoonRateFix
                                                  : static_cast<long double>(terms[i].rate);
    sum += Term(terms[i].amplitude, rate, terms[i].phase, T);
  }
  sum += NormaliseAngle(NormaliseAngle(481267.8809L * T) + 218.3162L);
  return NormaliseAngle(sum);
}

namespace {

// One correction of an iteration on a time held as whole days tm1 and
// fraction tm2: moves it back by q days (d1 its whole part, d2 its fraction)
// and brings tm2 back into [0, 1).
void StepBack(long double q, long double& tm1, long double& tm2, long double& d1,
              long double& d2) {
  d1 = std::floor(q);
  d2 = q - d1;
  tm1 -= d1;
  tm2 -= d2;
  if (tm2 < 0) {
    tm2 += 1;
    tm1 -= 1;
  }
}

}  // namespace

long double SolarTermBefore(long double t, int step, long double& longitude) {
  long double tm1 = std::floor(t - kJstOffset);
  long double tm2 = (t - kJstOffset) - tm1;
  const long double lambda = SunLongitude(Centuries(tm1, tm2));
  const long double target = step * std::floor(lambda / step);
  longitude = target;
  long double d1 = 0;
  long double d2 = 1;
  for (int round = 0; std::fabs(d1 + d2) > kOneSecond && round < kSolarTermRoundCap;
       ++round) {
    long double delta = SunLongitude(Centuries(tm1, tm2)) - target;
    if (delta > 180.0L) delta -= 360.0L;
    if (delta < -180.0L) delta += 360.0L;
    StepBack(delta * 365.2L / 360.0L, tm1, tm2, d1, d2);
  }
  return tm1 + tm2 + kJstOffset;
}

long double NewMoonBefore(long double t) {
  long double tm1 = std::floor(t - kJstOffset);
  long double tm2 = (t - kJstOffset) - tm1;
  long double d1 = 0;
  long double d2 = 1;
  for (int pass = 1; std::fabs(d1 + d2) > kOneSecond; ++pass) {
    const long double T = Centuries(tm1, tm2);
    const long double s = SunLongitude(T);
    const long double l = MoonLongitude(T);
    long double delta = l - s;
    if (pass == 1 && delta < 0) {
      delta = NormaliseAngle(delta);
    } else if (s >= 0 && s <= 20 && l >= 300) {
      delta = 360.0L - NormaliseAngle(delta);
    } else if (std::fabs(delta) > 40) {
      delta = NormaliseAngle(delta);
    }
    StepBack(delta * 29.530589L / 360.0L, tm1, tm2, d1, d2);
    const bool converged = std::fabs(d1 + d2) <= kOneSecond;
    if (pass == 15 && !converged) {
      tm1 = std::floor(t - 26);
      tm2 = 0;
    } else if (pass > 30 && !converged) {
      tm1 = t;
      tm2 = 0;
      break;
    }
  }
  return tm1 + tm2 + kJstOffset;
}

const std::string& RokuyoName(int index) {
  static const std::array<const std::string*, 6> names{
      &CP932("先勝"), &CP932("友引"), &CP932("先負"),
      &CP932("仏滅"), &CP932("大安"), &CP932("赤口")};
  static const std::string empty;
  if (index < 0 || index > 5) return empty;
  return *names[index];
}

int RokuyoIndex(const std::string& text) {
  for (int i = 0; i < 6; ++i)
    if (text == RokuyoName(i)) return i;
  return 6;
}

KyuDate::KyuDate(std::int16_t y, std::int16_t m, std::int16_t d, std::int16_t h,
                 std::int16_t min, std::int16_t s)
    : KyuDate([&] {
        double f = 0;
        const int z = JstToJulianDay(f, y, m, d, h, min, s);
        return static_cast<long double>(z) + f - 0.125L;
      }()) {}

KyuDate::KyuDate(long double t) {
  // 1. The solar term (multiple of 90 degrees) before t and the three terms
  //    (multiples of 30) after it.
  std::array<long double, 4> c{};
  long double lambda0 = 0;
  c[0] = SolarTermBefore(t, 90, lambda0);
  const int firstNumber = static_cast<int>(std::floor(lambda0 / 30.0L) + 2);
  for (int i = 1; i < 4; ++i) {
    long double unused = 0;
    c[i] = SolarTermBefore(c[i - 1] + 32, 30, unused);
  }

  // 2. Five new moons from the one before that term.
  std::array<long double, 5> nm{};
  nm[0] = NewMoonBefore(c[0]);
  for (int i = 1; i < 5; ++i) {
    nm[i] = NewMoonBefore(nm[i - 1] + 30);
    if (std::fabs(std::floor(nm[i - 1]) - std::floor(nm[i])) <= 26)
      nm[i] = NewMoonBefore(nm[i - 1] + 35);
  }

  // 3. The first new moon must be the last one on or before the term's day.
  if (std::floor(nm[1]) <= std::floor(c[0])) {
    for (int i = 0; i < 4; ++i) nm[i] = nm[i + 1];
    nm[4] = NewMoonBefore(nm[3] + 35);
  } else if (std::floor(nm[0]) > std::floor(c[0])) {
    for (int i = 4; i > 0; --i) nm[i] = nm[i - 1];
    nm[0] = NewMoonBefore(nm[0] - 27);
  }

  // 4.-5. The month table, with the leap month where a term is missing.
  bool leapPending = std::floor(nm[4]) <= std::floor(c[3]);
  std::array<MonthEntry, 5> table{};
  table[0] = {firstNumber, 0, std::floor(nm[0])};
  for (int i = 1; i < 5; ++i) {
    if (leapPending && i >= 2 &&
        (c[i - 1] <= std::floor(nm[i - 1]) || c[i - 1] >= std::floor(nm[i]))) {
      table[i - 1] = {table[i - 2].number, 1, std::floor(nm[i - 1])};
      leapPending = false;
    }
    int number = table[i - 1].number + 1;
    if (number == 13) number = 1;
    table[i] = {number, 0, std::floor(nm[i])};
  }

  // 6. The month of t.
  const long double day0 = std::floor(t);
  int found = 4;
  for (int i = 0; i < 5; ++i) {
    if (table[i].firstDay >= day0) {
      found = table[i].firstDay == day0 ? i : i - 1;
      break;
    }
  }
  if (found < 0) found = 0;  // t before the first month: cannot happen, keep in range

  // 7.
  month = table[found].number;
  leap = static_cast<std::uint8_t>(table[found].leap);
  day = static_cast<std::int32_t>(day0 - table[found].firstDay + 1);

  // 8. The lunar year from the civil year of t.
  int cy = 0, cm = 0, cd = 0, ch = 0, cmin = 0, cs = 0;
  const int whole = static_cast<int>(std::trunc(day0));
  JulianDayToDate(cy, cm, cd, ch, cmin, cs, whole, static_cast<double>(t - whole));
  year = cy;
  if (month > 9 && month > cm + 1) year -= 1;

  // 9.
  rokuyo = RokuyoName((month + day - 2) % 6);

  // 10. Moon age from the month's new moon (or the one before it when t lies
  //     before that moment on its day).
  auto previous = [&] { return found > 0 ? nm[found - 1] : NewMoonBefore(nm[0] - 27); };
  moonAge = t - nm[found];
  if (moonAge < 0) moonAge = t - previous();
  moonAgeNoon = day0 + 0.5L - nm[found];
  if (moonAgeNoon < 0) moonAgeNoon = day0 + 0.5L - previous();

  // 11. Illumination and phase at t.
  const long double T = CenturiesOfMoment(t);
  const long double e = NormaliseAngle(MoonLongitude(T) - SunLongitude(T));
  illumination = (1 - std::cos(kDegToRad * e)) * 50;
  phase = static_cast<std::int32_t>(std::floor(e / 360.0L * 28.0L + 0.5L));
  if (phase == 28) phase = 0;
}

}  // namespace orvex
