#!/usr/bin/python3
"""Builds the ephemeris reference fixtures of the almanac tests.

Needs the Debian package python3-ephem (a developer's machine only; the tests
read the committed CSV files and never need it):

    /usr/bin/python3 tools/almanac_ephem.py tests/data/almanac

Writes
  sky_1999_2030.csv   moon and sun at 19:00 JST every 23 days from 1999-01-01:
                      apparent geocentric ecliptic longitude and latitude of
                      date, distances in km, and the days since the preceding
                      new moon;
  months_1999_2031.csv  the months of the old lunisolar calendar by the usual
                      rules: a month begins on the JST day of a new moon; the
                      month holding the winter solstice is the 11th; when
                      thirteen months lie between two 11th months, the first of
                      them without a principal solar term (sun longitude a
                      multiple of 30 degrees) is the leap month.
"""
import datetime
import math
import os
import sys

import ephem

AU_KM = 149597870.7
JST = datetime.timedelta(hours=9)


def apparent_ecliptic(body, when):
    body.compute(when, epoch=when)
    ecl = ephem.Ecliptic(ephem.Equatorial(body.g_ra, body.g_dec, epoch=when), epoch=when)
    return math.degrees(ecl.lon), math.degrees(ecl.lat)


def sun_longitude(when):
    return apparent_ecliptic(ephem.Sun(), when)[0]


def jst_day(when):
    return (ephem.Date(when).datetime() + JST).date()


def sky(path):
    day = datetime.date(1999, 1, 1)
    end = datetime.date(2030, 12, 31)
    with open(path, "w") as out:
        out.write("date,sun_lon,sun_km,moon_lon,moon_lat,moon_km,moon_age\n")
        while day <= end:
            when = ephem.Date(datetime.datetime(day.year, day.month, day.day, 10, 0, 0))
            sun = ephem.Sun()
            slon, _ = apparent_ecliptic(sun, when)
            moon = ephem.Moon()
            mlon, mlat = apparent_ecliptic(moon, when)
            age = when - ephem.previous_new_moon(when)
            out.write("%s,%.6f,%.0f,%.6f,%.6f,%.1f,%.5f\n" % (
                day.isoformat(), slon, sun.earth_distance * AU_KM, mlon, mlat,
                moon.earth_distance * AU_KM, age))
            day += datetime.timedelta(days=23)


def principal_terms(start, end):
    """JST days of the moments at which the sun's longitude is k * 30."""
    days = {}
    when = ephem.Date(start)
    while when < end:
        lon = sun_longitude(when)
        target = (math.floor(lon / 30) + 1) * 30
        # Secant steps on the longitude difference (about a degree a day).
        t = when + (target - lon) / 0.9856
        for _ in range(30):
            diff = (sun_longitude(t) - target + 180) % 360 - 180
            if abs(diff) < 1e-7:
                break
            t -= diff / 0.9856
        days[jst_day(t)] = int(round(target)) % 360
        when = ephem.Date(t + 1)
    return days


def months(path):
    start = ephem.Date("1998/10/1")
    end = ephem.Date("2032/3/1")
    moons = []
    t = ephem.next_new_moon(start)
    while t < end:
        moons.append(jst_day(t))
        t = ephem.next_new_moon(t + 1)
    terms = principal_terms(start, end)
    rows = []  # [first day, terms in the month]
    for a, b in zip(moons, moons[1:]):
        rows.append([a, sorted(v for d, v in terms.items() if a <= d < b)])
    elevenths = [i for i, r in enumerate(rows) if 270 in r[1]]
    numbered = {}
    for i0, i1 in zip(elevenths, elevenths[1:]):
        leap_at = None
        if i1 - i0 == 13:
            leap_at = next(i for i in range(i0 + 1, i1) if not rows[i][1])
        number = 11
        numbered[i0] = (11, 0)
        for i in range(i0 + 1, i1):
            if i == leap_at:
                numbered[i] = (number, 1)
            else:
                number = number % 12 + 1
                numbered[i] = (number, 0)
    with open(path, "w") as out:
        out.write("first_day,month,leap\n")
        for i in sorted(numbered):
            if datetime.date(1999, 1, 1) <= rows[i][0] <= datetime.date(2031, 3, 1):
                out.write("%s,%d,%d\n" % (rows[i][0].isoformat(), *numbered[i]))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/data/almanac"
    os.makedirs(folder, exist_ok=True)
    sky(os.path.join(folder, "sky_1999_2030.csv"))
    months(os.path.join(folder, "months_1999_2031.csv"))


if __name__ == "__main__":
    main()
