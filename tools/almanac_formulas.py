#!/usr/bin/python3
"""Exact values of the almanac formulas, for the golden fixtures of the tests.

An independent transcription of the moon and sun series, the moon age, the
Julian Day routines and the old-calendar routines, evaluated with mpmath at 40
significant digits (Debian package python3-mpmath). Where the program works in
double precision the values are rounded the same way (the table series take
their time argument as a double); everything else is carried exactly, so the
program must agree to about 1e-9.

    /usr/bin/python3 tools/almanac_formulas.py tests/data/almanac
"""
import datetime
import math
import os
import sys

from mpmath import mp, mpf, cos, sin, floor, fabs

mp.dps = 40

K = mpf("0.017453292519943")


def T(rows):
    return [tuple(float(x) for x in r.split()) for r in rows.split(";")]


SUN_LON = T("1.9147 35999.05 267.52; -0.0048 35999.05 267.52; 0.02 71998.1 265.1;"
            "0.002 32964 158; 0.0018 19 159; 0.0018 445267 208; 0.0015 45038 254;"
            "0.0013 22519 352; 0.0007 65929 45; 0.0007 3035 110; 0.0007 9038 64;"
            "0.0006 33718 316; 0.0005 155 118; 0.0005 2281 221; 0.0004 29930 48;"
            "0.0004 31557 161")
SUN_DIST = T("0.016706 35999.05 177.53; -0.000042 35999.05 177.53; 0.000139 71998 175;"
             "0.000031 445267 298; 0.000016 32964 68; 0.000016 45038 164;"
             "0.000005 22519 233; 0.000005 33718 226")
MOON_LON = T("6.2888 477198.868 44.963; 1.274 413335.35 10.74; 0.6583 890534.22 145.7;"
             "0.2136 954397.74 179.93; 0.1851 35999.05 87.53; 0.1144 966404 276.5;"
             "0.0588 63863.5 124.2; 0.0571 377336.3 13.2; 0.0533 1367733.1 280.7;"
             "0.0458 854535.2 148.2; 0.0409 441199.8 47.4; 0.0347 445267.1 27.9;"
             "0.0304 513179.9 222.5; 0.0154 75870 41; 0.0125 1443603 52; 0.011 489205 142;"
             "0.0107 1303870 246; 0.01 1431597 315; 0.0085 826671 111; 0.0079 449334 188;"
             "0.0068 926533 323; 0.0052 31932 107; 0.005 481266 205; 0.004 1331734 283;"
             "0.004 1844932 56; 0.004 133 29; 0.0038 1781068 21; 0.0037 541062 259;"
             "0.0028 1934 145; 0.0027 918399 182; 0.0026 1379739 17; 0.0024 99863 122;"
             "0.0023 922466 163; 0.0022 818536 151; 0.0021 990397 357; 0.0021 71998 85;"
             "0.0021 341337 16; 0.0018 401329 274; 0.0016 1856938 152; 0.0012 1267871 249;"
             "0.0011 1920802 186; 0.0009 858602 129; 0.0008 1403732 98; 0.0007 790672 114;"
             "0.0007 405201 50; 0.0007 485333 186; 0.0007 27864 127; 0.0006 111869 38;"
             "0.0006 2258267 156; 0.0005 1908795 90; 0.0005 1745069 24; 0.0005 509131 242;"
             "0.0004 39871 223; 0.0004 12006 187; 0.0003 958465 340; 0.0003 381404 354;"
             "0.0003 349472 337; 0.0003 1808933 58; 0.0003 549197 220; 0.0003 4067 70;"
             "0.0003 2322131 191")
MOON_LAT = T("5.1281 483202.019 3.273; 0.2806 960400.89 138.24; 0.2777 6003.15 48.31;"
             "0.1733 407332.2 52.43; 0.0554 896537.4 104; 0.0463 69866.7 82.5;"
             "0.0326 1373736.2 239; 0.0172 1437599.8 273.2; 0.0093 884531 187;"
             "0.0088 471196 87; 0.0082 371333 55; 0.0043 547066 217; 0.0042 1850935 14;"
             "0.0034 443331 230; 0.0025 860538 106; 0.0022 481268 308; 0.0022 1337737 241;"
             "0.0021 105866 80; 0.0019 924402 141; 0.0018 820668 153; 0.0018 519201 181;"
             "0.0018 1449606 10; 0.0015 42002 46; 0.0015 928469 121; 0.0015 996400 316;"
             "0.0014 29996 129; 0.0013 447203 6; 0.0013 37935 65; 0.0011 1914799 48;"
             "0.001 1297866 288; 0.0009 1787072 340; 0.0008 972407 235; 0.0007 1309873 205;"
             "0.0006 559072 134; 0.0006 1361730 322; 0.0005 848532 190; 0.0005 419339 149;"
             "0.0005 948395 222; 0.0004 2328134 149; 0.0004 1024264 352; 0.0003 932536 282;"
             "0.0003 1409735 57; 0.0003 2264270 115; 0.0003 1814936 16; 0.0003 335334 57")
MOON_PAR = T("0.05182 477198.868 134.963; 0.00953 413335.35 100.74; 0.007842 890534.22 235.7;"
             "0.002824 954397.74 269.93; 0.000858 1367733.1 10.7; 0.000531 854535.2 238.2;"
             "0.0004 377336.3 103.2; 0.000319 441199.8 137.4; 0.000271 445267 118;"
             "0.000263 513198 312; 0.000197 489205 232; 0.000173 1431597 45;"
             "0.000167 1303870 336; 0.000111 35999 178; 0.000103 826671 201;"
             "0.000084 63864 214; 0.000083 926533 53; 0.000078 1844932 146;"
             "0.000073 1781068 111; 0.000064 1331734 13; 0.000063 449334 278;"
             "0.000041 481266 295; 0.000034 918399 272; 0.000033 541062 349;"
             "0.000031 922466 253; 0.00003 75870 131; 0.000029 990397 87;"
             "0.000026 818536 241; 0.000023 553069 266; 0.000019 1267871 339;"
             "0.000013 1403732 188; 0.000013 341337 106; 0.000013 401329 4;"
             "0.000012 2258267 246; 0.000011 1908795 180; 0.000011 858602 219;"
             "0.00001 1745069 114; 0.000009 790672 204; 0.000007 2322131 281;"
             "0.000007 1808933 148; 0.000006 485333 276; 0.0000006 99863 212;"
             "0.000005 405201 140")
SUN_EXPLICIT = T("0.02 719.981 355.05; 0.0048 19.341 234.95; 0.002 329.64 247.1;"
                 "0.0018 4452.67 297.8; 0.0018 0.2 251.3; 0.0015 450.37 343.2;"
                 "0.0013 225.18 81.4; 0.0008 659.29 132.5; 0.0007 90.38 153.3;"
                 "0.0007 30.35 206.8; 0.0006 337.18 29.8; 0.0005 1.5 207.4;"
                 "0.0005 22.81 291.2; 0.0004 315.56 234.9; 0.0004 299.3 157.3;"
                 "0.0004 720.02 21.1; 0.0003 1079.97 352.5; 0.0003 44.43 329.7")

MONTH = mpf(360) / mpf("12.1818")


def wrap(x):
    x = mp.fmod(x, 360)
    return x + 360 if x < 0 else x


def into_circle(x):
    while x < 0:
        x += 360
    while x >= 360:
        x -= 360
    return x


# ---- explicit series and moon age -------------------------------------------

def mjd(y, m, d):
    if m <= 2:
        y, m = y - 1, m + 12
    return math.floor(365.25 * y) + int(y / 400) - int(y / 100) + math.floor(30.59 * (m - 2)) + d - 678912


def moon_lon_mjd(t):
    T_ = (t - mpf("51544.5") + mpf("0.00074074")) / 36525
    lon = mpf("218.3166") + mpf("481267.8811") * T_ - mpf("0.0015") * T_ * T_
    for i, (a, b, c) in enumerate(MOON_LON):
        if i == 12:
            b = 513197.9
        lon += a * cos((b * T_ + c) * K)
    return wrap(lon)


def sun_lon_mjd(t):
    T_ = (t - mpf("51544.5") + mpf("0.00074074")) / mpf("365.25")
    lon = mpf("280.4603") + mpf("360.00769") * T_ + (mpf("1.9146") - mpf("0.00005") * T_) * sin(
        (mpf("359.991") * T_ + mpf("357.538")) * K)
    for a, b, c in SUN_EXPLICIT:
        lon += a * sin((b * T_ + c) * K)
    return wrap(lon)


def newton(t, rounds, reduce):
    for _ in range(rounds):
        g = moon_lon_mjd(t) - sun_lon_mjd(t)
        if reduce:
            if g > 180:
                g -= 360
            if g <= -180:
                g += 360
        if -0.1 <= g <= 0.1:
            break
        t -= g / mpf("12.1818")
    return t


def moon_age(y, m, d, h):
    t0 = mjd(y, m, d) + mpf(h) / 24 - mpf("0.375")
    t = newton(t0, 6, False)
    age = t0 - t
    if 0 <= age <= MONTH:
        return age
    if age > MONTH:
        t += MONTH
    else:
        t -= MONTH
        if age < -MONTH:
            t -= MONTH
    t = newton(t, 4, False)
    age = t0 - t
    if 0 <= age <= MONTH:
        return age
    # Outside the mean month: keep the result when it names the latest new moon
    # at or before t0 (a long lunation), else take the age from that new moon.
    latest = newton(t0 - mp.fmod(age, MONTH), 20, True)
    for _ in range(3):
        if latest <= t0:
            break
        latest = newton(latest - MONTH, 20, True)
    for _ in range(3):
        nxt = newton(latest + MONTH, 20, True)
        if nxt > t0:
            break
        latest = nxt
    fixed = t0 - latest
    return age if fabs(fixed - age) < mpf("0.1") else fixed


# ---- Julian Days and table series -------------------------------------------

def idiv(a, b):  # integer division truncating toward zero
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def julian_day(y, m, d, h, mi, s):
    sec = 3600.0 * h + 60.0 * mi + s
    pm = 1 if h >= 12 else 0
    frac = (-0.5 if pm else 0.5) + sec / 86400.0
    y2, m2 = (y - 1, m + 12) if m <= 2 else (y, m)
    a = pm + (idiv(y2, 4) if y > 0 else idiv(y2 - 3, 4))
    if (y, m, d) >= (1582, 10, 15):
        a += idiv(y2, 400) - idiv(y2, 100) + 2
    return a + idiv(3 * m2 + 3, 5) + 365 * y2 + 30 * m2 + d + 1721024, frac


def jst_to_julian_day(y, m, d, h, mi, s):
    ut = datetime.datetime(y, m, d, h) - datetime.timedelta(hours=9)
    return julian_day(ut.year, ut.month, ut.day, ut.hour, mi, s)


def table_t(z, f):
    return mpf(float((mpf(z) + mpf(f) - 2451545) / 36525))


def terms(table, t):
    return sum(a * cos((b * t + c) * K) for a, b, c in table)


def sun_position(z, f):
    t = table_t(z, f)
    lon = into_circle(mpf("280.4659") + mpf("36000.7695") * t + terms(SUN_LON, t))
    au = mpf("1.00014") + terms(SUN_DIST, t)
    return lon, int(au * 149597870)


def moon_position(z, f):
    t = table_t(z, f)
    lon = into_circle(mpf("218.3162") + mpf("481267.8809") * t + terms(MOON_LON, t))
    lat = into_circle(terms(MOON_LAT, t))
    par = mpf("0.950725") + terms(MOON_PAR, t)
    return lon, lat, int(mpf("6378.14") / sin(par * K))


# ---- old calendar -----------------------------------------------------------

def norm(x):
    if x < 0:
        a = -x
        return 360 - (a - 360 * mp.floor(a / 360))  # trunc == floor for a >= 0
    return x - 360 * mp.floor(x / 360)


def qterm(a, b, c, t):
    return a * cos(K * norm(b * t + c))


def sun_longitude(t):
    s = mpf(0)
    for i in range(len(SUN_LON) - 1, -1, -1):
        a, b, c = SUN_LON[i]
        s += qterm(a * t if i == 1 else a, b, c, t)
    s += norm(norm(mpf("36000.7695") * t) + mpf("280.4659"))
    return norm(s)


def moon_longitude(t):
    s = mpf(0)
    for i in range(len(MOON_LON) - 1, -1, -1):
        a, b, c = MOON_LON[i]
        s += qterm(a, 513197.9 if i == 12 else b, c, t)
    s += norm(norm(mpf("481267.8809") * t) + mpf("218.3162"))
    return norm(s)


def cent(tm1, tm2):
    return (tm2 + mpf("0.5")) / 36525 + (tm1 - 2451545) / 36525


SECOND = mpf(1) / 86400


def solar_term_before(t, step):
    tm1 = floor(t - mpf("0.375"))
    tm2 = (t - mpf("0.375")) - tm1
    target = step * floor(sun_longitude(cent(tm1, tm2)) / step)
    d1, d2 = mpf(0), mpf(1)
    while fabs(d1 + d2) > SECOND:
        delta = sun_longitude(cent(tm1, tm2)) - target
        if delta > 180:
            delta -= 360
        if delta < -180:
            delta += 360
        q = delta * mpf("365.2") / 360
        d1 = floor(q)
        d2 = q - d1
        tm1 -= d1
        tm2 -= d2
        if tm2 < 0:
            tm2 += 1
            tm1 -= 1
    return tm1 + tm2 + mpf("0.375"), target


def new_moon_before(t):
    tm1 = floor(t - mpf("0.375"))
    tm2 = (t - mpf("0.375")) - tm1
    d1, d2 = mpf(0), mpf(1)
    i = 1
    while fabs(d1 + d2) > SECOND:
        tt = cent(tm1, tm2)
        s = sun_longitude(tt)
        l = moon_longitude(tt)
        delta = l - s
        if i == 1 and delta < 0:
            delta = norm(delta)
        elif 0 <= s <= 20 and l >= 300:
            delta = 360 - norm(delta)
        elif fabs(delta) > 40:
            delta = norm(delta)
        q = delta * mpf("29.530589") / 360
        d1 = floor(q)
        d2 = q - d1
        tm1 -= d1
        tm2 -= d2
        if tm2 < 0:
            tm2 += 1
            tm1 -= 1
        done = fabs(d1 + d2) <= SECOND
        if i == 15 and not done:
            tm1 = floor(t - 26)
            tm2 = mpf(0)
        elif i > 30 and not done:
            tm1 = t
            tm2 = mpf(0)
            break
        i += 1
    return tm1 + tm2 + mpf("0.375")


def jd_to_date(z, f):
    if f >= 0.5:
        z, f = z + 1, f - 0.5
    else:
        f = f + 0.5
    if z > 2299160:
        z = z + idiv(z - 1867216, 36524) - idiv(z - 1867216, 146096) + 1
    z += 1524
    c = int((z - 122.1) / 365.25)
    z -= 365 * c + idiv(c, 4)
    e = int(z / 30.6001)
    year, month = c - 4716, e - 1
    if month > 12:
        month, year = e - 13, year + 1
    return year, month, z - int(30.6 * e)


def kyu_date(t):
    c = [None] * 4
    c[0], lam0 = solar_term_before(t, 90)
    first = int(floor(lam0 / 30) + 2)
    for i in range(1, 4):
        c[i], _ = solar_term_before(c[i - 1] + 32, 30)
    nm = [new_moon_before(c[0])]
    for i in range(1, 5):
        n = new_moon_before(nm[i - 1] + 30)
        if fabs(floor(nm[i - 1]) - floor(n)) <= 26:
            n = new_moon_before(nm[i - 1] + 35)
        nm.append(n)
    if floor(nm[1]) <= floor(c[0]):
        nm = nm[1:] + [new_moon_before(nm[4] + 35)]
    elif floor(nm[0]) > floor(c[0]):
        nm = [new_moon_before(nm[0] - 27)] + nm[:4]
    pending = floor(nm[4]) <= floor(c[3])
    table = [[first, 0, floor(nm[0])]] + [None] * 4
    for i in range(1, 5):
        if pending and i >= 2 and (c[i - 1] <= floor(nm[i - 1]) or c[i - 1] >= floor(nm[i])):
            table[i - 1] = [table[i - 2][0], 1, floor(nm[i - 1])]
            pending = False
        table[i] = [table[i - 1][0] % 12 + 1, 0, floor(nm[i])]
    day0 = floor(t)
    found = 4
    for i in range(5):
        if table[i][2] >= day0:
            found = i if table[i][2] == day0 else i - 1
            break
    month, leap, first_day = table[found]
    day = int(day0 - first_day + 1)
    whole = int(day0)
    cy, cm, _ = jd_to_date(whole, float(t - whole))
    year = cy - 1 if (month > 9 and month > cm + 1) else cy
    prev = nm[found - 1] if found > 0 else new_moon_before(nm[0] - 27)
    age = t - nm[found]
    if age < 0:
        age = t - prev
    noon = day0 + mpf("0.5") - nm[found]
    if noon < 0:
        noon = day0 + mpf("0.5") - prev
    ut = t - mpf("0.375")
    tt = cent(floor(ut), ut - floor(ut))
    e = norm(moon_longitude(tt) - sun_longitude(tt))
    illum = (1 - cos(K * e)) * 50
    phase = int(floor(e / 360 * 28 + mpf("0.5"))) % 28
    return dict(year=year, leap=leap, month=month, day=day, rokuyo=(month + day - 2) % 6,
                age=age, noon=noon, illum=illum, phase=phase, c0=c[0], lam0=lam0, nm=nm)


DATES = [(2000, 1, 1), (2000, 2, 5), (2002, 1, 13), (2013, 3, 5), (2017, 2, 26), (2020, 5, 23),
         (2023, 1, 22), (2023, 4, 18), (2023, 4, 19), (2025, 12, 31), (2033, 9, 1)]


def fmt(x):
    return mp.nstr(x, 17, strip_zeros=False) if not isinstance(x, int) else str(x)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/data/almanac"
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "astro_exact.csv"), "w") as out:
        out.write("y,m,d,mjd,moon_lon_mjd,sun_lon_mjd,moon_age,jd,jd_frac,"
                  "sun_lon,sun_km,moon_lon,moon_lat,moon_km\n")
        for y, m, d in DATES:
            t = mjd(y, m, d) + mpf(19) / 24 - mpf("0.375")
            z, f = jst_to_julian_day(y, m, d, 19, 0, 0)
            slon, skm = sun_position(z, f)
            mlon, mlat, mkm = moon_position(z, f)
            row = [y, m, d, mjd(y, m, d), moon_lon_mjd(t), sun_lon_mjd(t), moon_age(y, m, d, 19),
                   z, mpf(f), slon, skm, mlon, mlat, mkm]
            out.write(",".join(fmt(v) for v in row) + "\n")
    with open(os.path.join(folder, "qreki_exact.csv"), "w") as out:
        out.write("y,m,d,t,sun_longitude,moon_longitude,term90,term90_lon,new_moon,"
                  "year,leap,month,day,rokuyo,moon_age,moon_age_noon,illumination,phase\n")
        for y, m, d in DATES:
            z, f = jst_to_julian_day(y, m, d, 19, 0, 0)
            t = mpf(z) + mpf(f) - mpf("0.125")
            ut = t - mpf("0.375")
            tt = cent(floor(ut), ut - floor(ut))
            k = kyu_date(t)
            term, lon = solar_term_before(t, 90)
            row = [y, m, d, t, sun_longitude(tt), moon_longitude(tt), term, int(lon),
                   new_moon_before(t), k["year"], k["leap"], k["month"], k["day"], k["rokuyo"],
                   k["age"], k["noon"], k["illum"], k["phase"]]
            out.write(",".join(fmt(v) for v in row) + "\n")


if __name__ == "__main__":
    main()
