#!/usr/bin/python3
# Makes the fixture tables of the geometry tests, once; the tests read the
# tables and need none of these tools. Run from this folder:
#   /usr/bin/python3 make_fixtures.py
# It needs proj-bin's geod and Debian's python3-shapely.
import math
import random
import subprocess

R_KM = 6372.56392139949
UNIT = 2.0 ** 23


def lon(x):
    return x / UNIT - 256.0


def lat(y):
    return 256.0 - y / UNIT


def geod_fixture():
    rnd = random.Random(20261212)
    pairs = []
    # Spans from a few metres to most of the way round the sphere, at
    # every latitude band.
    for span_deg in (0.0001, 0.01, 0.5, 5.0, 40.0, 120.0, 170.0):
        for _ in range(6):
            la = rnd.uniform(-80.0, 80.0)
            lo = rnd.uniform(-179.0, 179.0)
            lb = max(-89.0, min(89.0, la + rnd.uniform(-span_deg, span_deg)))
            lob = lo + rnd.uniform(-span_deg, span_deg)
            a = (int((lo + 256.0) * UNIT), int((256.0 - la) * UNIT))
            b = (int((lob + 256.0) * UNIT), int((256.0 - lb) * UNIT))
            pairs.append((a, b))
    text = "".join("%.17g %.17g %.17g %.17g\n" % (lat(a[1]), lon(a[0]), lat(b[1]), lon(b[0]))
                   for a, b in pairs)
    cmd = ["geod", "+a=%.11f" % (R_KM * 1000.0), "+b=%.11f" % (R_KM * 1000.0), "-I",
           "-f", "%.12f", "-F", "%.6f", "+units=m"]
    out = subprocess.run(cmd, input=text, capture_output=True, text=True, check=True).stdout
    with open("geod_distances.txt", "w") as f:
        f.write("# Distances on the sphere of radius %.11f km by PROJ's geod:\n" % R_KM)
        f.write("#   printf 'lat1 lon1 lat2 lon2\\n' | %s\n" % " ".join(cmd))
        f.write("# (lat and lon of each geoPoint below, to 17 digits). Columns: ax ay bx by metres\n")
        for (a, b), line in zip(pairs, out.splitlines()):
            metres = line.split()[2]
            f.write("%d %d %d %d %s\n" % (a[0], a[1], b[0], b[1], metres))


def zone_area_km2(x1, y1, x2, y2):
    # R^2 * dlon * integral of cos(phi) from south to north, by composite
    # Simpson's rule (the closed form is what the library computes, so the
    # fixture integrates instead).
    north, south = math.radians(lat(y1)), math.radians(lat(y2))
    dlon = math.radians((x2 - x1) / UNIT)
    n = 20000
    h = (north - south) / n
    terms = [math.cos(south + i * h) * (1 if i in (0, n) else (4 if i % 2 else 2)) for i in range(n + 1)]
    return R_KM * R_KM * dlon * h / 3.0 * math.fsum(terms)


def area_fixture():
    rnd = random.Random(7)
    rects = [
        (0x26000000, 0x53000000, 0xDA000000, 0xAD000000),  # the whole world
        (0x80000000, 0x7F000000, 0x80800000, 0x80000000),  # a degree square at the equator
        (0x40000000, 0x58000000, 0x48000000, 0x60000000),  # near the north pole
        (0x9A3C1234, 0x6A10FFF0, 0x9A3C9234, 0x6A117FF0),  # a small piece
    ]
    for _ in range(8):
        x1 = rnd.randrange(0x26000000, 0xDA000000 - 0x4000000)
        y1 = rnd.randrange(0x53000000, 0xAD000000 - 0x4000000)
        rects.append((x1, y1, x1 + rnd.randrange(1, 0x4000000), y1 + rnd.randrange(1, 0x4000000)))
    with open("zone_areas.txt", "w") as f:
        f.write("# Areas in km^2 of geoRects on the sphere of radius %.11f km, by\n" % R_KM)
        f.write("# numerical integration of R^2 cos(phi): /usr/bin/python3 make_fixtures.py\n")
        f.write("# Columns: x1 y1 x2 y2 km2\n")
        for r in rects:
            f.write("%d %d %d %d %.17g\n" % (r + (zone_area_km2(*r),)))


def clip_fixture():
    from shapely.geometry import Point, Polygon, box
    base = 0x80000000
    rect = (base + 1000000, base + 1000000, base + 3000000, base + 3000000)

    def at(pts):
        return [(base + x, base + y) for x, y in pts]

    cases = {
        # A triangle over one corner of the rectangle.
        "convex": [at([(500000, 1500000), (2200000, 300000), (2600000, 2400000)])],
        # A U whose arms cross the rectangle from below, its bottom outside.
        "concave_u": [at([(1200000, 500000), (1500000, 500000), (1500000, 3500000), (2500000, 3500000),
                          (2500000, 500000), (2800000, 500000), (2800000, 3800000), (1200000, 3800000)])],
        # An outer ring across the rectangle's edge with a hole inside it
        # (the hole wound the other way).
        "hole": [at([(600000, 600000), (2600000, 600000), (2600000, 2600000), (600000, 2600000)]),
                 at([(1400000, 1400000), (1400000, 2000000), (2000000, 2000000), (2000000, 1400000)])],
        "inside": [at([(1100000, 1100000), (2900000, 1300000), (2000000, 2900000), (1100000, 1100000)])],
        "outside": [at([(3100000, 100000), (3900000, 100000), (3500000, 900000)])],
        "around": [at([(0, 0), (4000000, 0), (4000000, 4000000), (0, 4000000)])],
    }
    rbox = box(*rect)
    rnd = random.Random(3)
    with open("clip_shapely.txt", "w") as f:
        f.write("# Clipping polygons to a rectangle, expected by shapely %s\n" % __import__("shapely").__version__)
        f.write("# (intersection area and contains, points farther than 4 units from any edge):\n")
        f.write("#   /usr/bin/python3 make_fixtures.py\n")
        for name, rings in cases.items():
            poly = Polygon(rings[0], rings[1:])
            inter = poly.intersection(rbox)
            f.write("case %s\nrect %d %d %d %d\n" % ((name,) + rect))
            for ring in rings:
                f.write("contour %d %s\n" % (len(ring), " ".join("%d %d" % p for p in ring)))
            f.write("area %.3f\n" % inter.area)
            count = 0
            while count < 60:
                p = (rnd.randrange(base, base + 4000000), rnd.randrange(base, base + 4000000))
                pt = Point(p)
                if any(not g.is_empty and g.boundary.distance(pt) <= 4 for g in (inter, poly, rbox)):
                    continue
                f.write("point %d %d %d\n" % (p[0], p[1], 1 if inter.contains(pt) else 0))
                count += 1
            f.write("end\n")


geod_fixture()
area_fixture()
clip_fixture()
