#!/usr/bin/env python3
"""The road graph of an extract, made without the importer or the road
record writer, from the OPL text that osmium-tool writes: road ways by the
host's tag table, cut where the extract lacks nodes, split at every node two
road ways share (or one way uses twice), one edge per direction a piece may
be driven (oneway=yes/true/1, -1/reverse turned round, roundabouts and
motorways one way unless oneway=no/false/0), each weighted in tenths of a
metre: the great-circle distances between the piece's points on the map
library's sphere, in metres, summed and rounded once.

    osmium cat -f opl EXTRACT | python3 make_graph.py > EXTRACT.graph

Each output line is one directed edge "x1 y1 x2 y2 length" in geoPoint units,
traffic running from the first point to the second.
"""
import math
import sys

ROADS = {"motorway", "trunk", "primary", "secondary", "tertiary", "motorway_link", "trunk_link",
         "primary_link", "secondary_link", "tertiary_link", "residential", "living_street",
         "unclassified", "road", "service"}
NOT_ROUNDABOUT = {"footway", "path", "cycleway", "steps", "track", "pedestrian"}
RADIUS_KM = 6372.56392139949
RAD_PER_UNIT = math.pi / 180.0 / 8388608.0


def tags_of(field):
    out = {}
    for kv in field.split(",") if field else []:
        if "=" in kv:
            k, v = kv.split("=", 1)
            out[k] = v
    return out


def geo(lon, lat):
    # Round half away from zero, as llround does (the values are positive).
    return (math.floor((lon + 256.0) * 8388608.0 + 0.5), math.floor((256.0 - lat) * 8388608.0 + 0.5))


def distance_km(a, b):
    lat1, lon1 = (2147483648.0 - a[1]) * RAD_PER_UNIT, (a[0] - 2147483648.0) * RAD_PER_UNIT
    lat2, lon2 = (2147483648.0 - b[1]) * RAD_PER_UNIT, (b[0] - 2147483648.0) * RAD_PER_UNIT
    s_lat = math.sin(0.5 * (lat2 - lat1))
    s_lon = math.sin(0.5 * (lon2 - lon1))
    h = min(max(s_lat * s_lat + math.cos(lat1) * math.cos(lat2) * s_lon * s_lon, 0.0), 1.0)
    return 2.0 * math.atan2(math.sqrt(h), math.sqrt(1.0 - h)) * RADIUS_KM


def length(points):
    metres = 0.0
    for a, b in zip(points, points[1:]):
        metres += distance_km(a, b) * 1000.0
    return min(math.floor(metres * 10.0 + 0.5), 0xFFFFFF)


def direction(tags):
    """0 not a road, 1 forwards only, -1 backwards only, 2 both ways."""
    hw = tags.get("highway")
    roundabout = False
    if tags.get("route") == "ferry":
        pass
    elif hw is None:
        return 0
    elif tags.get("junction") == "roundabout" and hw not in NOT_ROUNDABOUT:
        roundabout = True
    elif hw not in ROADS:
        return 0
    ow = tags.get("oneway")
    if ow in ("yes", "true", "1"):
        return 1
    if ow in ("-1", "reverse"):
        return -1
    if ow not in ("no", "false", "0") and (roundabout or (hw == "motorway" and tags.get("route") != "ferry")):
        return 1
    return 2


def main():
    nodes, roads = {}, []
    for line in sys.stdin:
        parts = line.split()
        kind, fields = parts[0][0], {p[0]: p[1:] for p in parts[1:]}
        if kind == "n":
            if fields.get("x") and fields.get("y"):
                nodes[int(parts[0][1:])] = geo(float(fields["x"]), float(fields["y"]))
        elif kind == "w":
            d = direction(tags_of(fields.get("T", "")))
            if d:
                roads.append((d, [int(r[1:]) for r in fields.get("N", "").split(",") if r]))
    uses = {}
    for _, refs in roads:
        for r in refs:
            uses[r] = uses.get(r, 0) + 1
    out = []
    for d, refs in roads:
        runs, run = [], []
        for r in refs:
            if r in nodes:
                run.append(r)
            else:
                runs.append(run)
                run = []
        runs.append(run)
        for run in (r for r in runs if len(r) >= 2):
            cuts = [0] + [i for i in range(1, len(run) - 1) if uses[run[i]] > 1] + [len(run) - 1]
            for a, b in zip(cuts, cuts[1:]):
                points = [nodes[r] for r in run[a:b + 1]]
                if d == -1:
                    points.reverse()
                weight = length(points)
                first, last = points[0], points[-1]
                out.append((first, last, weight))
                if d == 2:
                    out.append((last, first, weight))
    for (x1, y1), (x2, y2), w in out:
        print(x1, y1, x2, y2, w)


if __name__ == "__main__":
    main()
