#!/usr/bin/env python3
"""Regenerates utm_proj_table.txt, the fixture that checks the program's
transverse Mercator projection against an independent implementation.

Needs PROJ's cs2cs (Debian package proj-bin); the tests only read the
table. Positions are drawn with a fixed seed across every latitude band,
in every zone width, in both hemispheres and in the exception zones 32V and
31X-37X. Each group of one zone and hemisphere goes through

  cs2cs -f %.6f +proj=longlat +a=6378206.0 +es=0.006768658 \
        +to +proj=utm +zone=Z [+south] +a=6378206.0 +es=0.006768658

(Clarke 1866 as the program's ellipsoid table has it, a = 6378206.0).

Usage: make_utm_proj_table.py > utm_proj_table.txt
"""
import random
import subprocess
import sys

BANDS = "CDEFGHJKLMNPQRSTUVW"


def zone_of(lat, lon):
    zone = int((lon + 180) / 6) + 1
    if 56 <= lat < 64 and 3 <= lon < 12:
        zone = 32
    if 72 <= lat < 84:
        if 0 <= lon < 9:
            zone = 31
        elif 9 <= lon < 21:
            zone = 33
        elif 21 <= lon < 33:
            zone = 35
        elif 33 <= lon < 42:
            zone = 37
    return zone


def positions(rng):
    points = []
    # Every band, both ends of it, anywhere in a zone up to its edges.
    for index in range(len(BANDS) + 1):
        low = -80 + 8 * index
        high = 84 if index == len(BANDS) else low + 8
        for _ in range(12):
            lat = rng.uniform(low, high - 1e-6)
            lon = rng.uniform(-180, 180 - 1e-6)
            points.append((lat, lon))
    # Near the central meridian and right at the zone edges.
    for _ in range(40):
        zone = rng.randint(1, 60)
        cm = 6 * zone - 183
        lat = rng.uniform(-79.9, 83.9)
        for off in (0.0, rng.uniform(-0.01, 0.01), -2.999999, 2.999999):
            points.append((lat, cm + off))
    # The wide exception zones: 32V and 31X, 33X, 35X, 37X.
    for _ in range(20):
        points.append((rng.uniform(56, 64 - 1e-6), rng.uniform(3, 12 - 1e-6)))
    for lo, hi in ((0, 9), (9, 21), (21, 33), (33, 42)):
        for _ in range(10):
            points.append((rng.uniform(72, 84 - 1e-6), rng.uniform(lo, hi - 1e-6)))
    # The equator and points just south of it.
    for _ in range(10):
        points.append((0.0, rng.uniform(-180, 180 - 1e-6)))
        points.append((-rng.uniform(1e-6, 0.001), rng.uniform(-180, 180 - 1e-6)))
    # The west edge of 32V, 6 degrees from its meridian at 56 to 64 N, where
    # the inverse series is at its least accurate.
    for lat in (56.0, 58.0, 60.0, 62.0, 63.999999):
        points.append((lat, 3.0))
    return [(round(lat, 7), round(lon, 7)) for lat, lon in points]


def main():
    rng = random.Random(20020621)
    groups = {}
    for lat, lon in positions(rng):
        key = (zone_of(lat, lon), lat < 0)
        groups.setdefault(key, []).append((lat, lon))
    print("# Transverse Mercator (UTM) on Clarke 1866 as computed by PROJ; made by")
    print("# make_utm_proj_table.py with, for each zone Z and hemisphere:")
    print("#   cs2cs -f %.6f +proj=longlat +a=6378206.0 +es=0.006768658 +to +proj=utm "
          "+zone=Z [+south] +a=6378206.0 +es=0.006768658")
    print("# columns: latitude longitude zone hemisphere(N/S) easting northing")
    for (zone, south), pts in sorted(groups.items()):
        cmd = ["cs2cs", "-f", "%.6f", "+proj=longlat", "+a=6378206.0", "+es=0.006768658", "+to",
               "+proj=utm", "+zone=%d" % zone]
        if south:
            cmd.append("+south")
        cmd += ["+a=6378206.0", "+es=0.006768658"]
        text = "".join("%.7f %.7f\n" % (lon, lat) for lat, lon in pts)
        out = subprocess.run(cmd, input=text, capture_output=True, text=True, check=True).stdout
        rows = out.strip().split("\n")
        if len(rows) != len(pts):
            sys.exit("cs2cs gave %d rows for %d points" % (len(rows), len(pts)))
        for (lat, lon), row in zip(pts, rows):
            easting, northing = row.split()[:2]
            print("%.7f %.7f %d %s %s %s" % (lat, lon, zone, "S" if south else "N", easting, northing))


if __name__ == "__main__":
    main()
