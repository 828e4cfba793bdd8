#!/usr/bin/env python3
"""The preview rectangle's size per export level, worked independently of
the C++ code: the level's distance in statute miles, taken to kilometres,
then the destination point on the sphere south (height) and east (width)
of 40 N, 100 W, in 2^-23 degree units rounded to whole units.

Regenerate with:
    python3 desktop/export/component/tests/data/preview_sizes.py \
        > desktop/export/component/tests/data/preview_sizes.txt
"""
import math

R = 6372.56392139949          # the sphere's radius, km
MILE = 1.609344               # km
UNIT = math.pi / 180.0 / 2**23  # radians per unit
X0, Y0 = 0x4E000000, 0x6C000000
MILES = {4: 500, 6: 250, 8: 125, 10: 25, 12: 6}


def target(x, y, km, bearing):
    lat1 = (2**31 - y) * UNIT
    lon1 = (x - 2**31) * UNIT
    d = km / R
    sin_lat = math.sin(lat1) * math.cos(d) + math.cos(lat1) * math.sin(d) * math.cos(bearing)
    lat2 = math.asin(max(-1.0, min(1.0, sin_lat)))
    lon2 = lon1 + math.atan2(math.sin(bearing) * math.sin(d) * math.cos(lat1),
                             math.cos(d) - math.sin(lat1) * sin_lat)
    return (math.floor(lon2 / UNIT + 2**31 + 0.5), math.floor(2**31 - lat2 / UNIT + 0.5))


print("# level height width (units of 2^-23 degree), from preview_sizes.py")
for level in (3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13):
    miles = MILES.get(level, 0)
    km = miles * MILE
    _, south = target(X0, Y0, km, math.pi)
    east, _ = target(X0, Y0, km, math.pi / 2)
    print(level, south - Y0, east - X0)
