#!/usr/bin/env python3
"""Counts made without the importer, from osmium-tool's OPL text on stdin:
road ways, their pieces once cut at gaps and split at shared nodes, one-way
roads, nodes of shops, amenities or tourism with a phone number, and what the
routing connectivity folder of those roads must hold: nodes (piece ends),
edges (one per direction a piece may be driven) and junctions (nodes where
two or more pieces end).

    osmium cat -f opl FILE | python3 reference_counts.py NAME
"""
import sys
from collections import Counter

ROADS = {"motorway", "trunk", "primary", "secondary", "tertiary", "motorway_link", "trunk_link",
         "primary_link", "secondary_link", "tertiary_link", "residential", "living_street",
         "unclassified", "road", "service"}


def tags_of(field):
    out = {}
    if not field:
        return out
    for kv in field.split(","):
        if "=" in kv:
            k, v = kv.split("=", 1)
            out[k] = v
    return out


def unescape(s):
    # OPL escapes odd characters as %xxxx%; names compared here need only spaces.
    return s.replace("%20%", " ")


nodes, ways = {}, []
phones = 0
for line in sys.stdin:
    parts = line.split()
    kind, fields = parts[0][0], {p[0]: p[1:] for p in parts[1:]}
    tags = {unescape(k): unescape(v) for k, v in tags_of(fields.get("T", "")).items()}
    if kind == "n":
        if fields.get("x"):
            nodes[int(parts[0][1:])] = True
        if "phone" in tags and ("shop" in tags or "amenity" in tags or "tourism" in tags):
            phones += 1
    elif kind == "w":
        refs = [int(r[1:]) for r in fields.get("N", "").split(",") if r]
        ways.append((tags, refs))

roads = []
for tags, refs in ways:
    hw = tags.get("highway")
    if tags.get("route") == "ferry" or hw in ROADS:
        roads.append((tags, refs))

uses = Counter(r for _, refs in roads for r in refs)
road_ways = pieces = oneways = edges = 0
ends = Counter()
oneway_names = Counter()
for tags, refs in roads:
    runs, run = [], []
    for r in refs:
        if r in nodes:
            run.append(r)
        else:
            runs.append(run)
            run = []
    runs.append(run)
    runs = [r for r in runs if len(r) >= 2]
    if not runs:
        continue
    road_ways += 1
    ow = tags.get("oneway")
    implied = tags.get("junction") == "roundabout" or tags.get("highway") == "motorway"
    one = ow in ("yes", "true", "1", "-1", "reverse") or (implied and ow not in ("no", "false", "0"))
    for run in runs:
        cuts = [0] + [i for i in range(1, len(run) - 1) if uses[run[i]] > 1] + [len(run) - 1]
        pieces += len(cuts) - 1
        for a, b in zip(cuts, cuts[1:]):
            ends[run[a]] += 1
            ends[run[b]] += 1
            edges += 1 if one else 2
    if one:
        oneways += 1
        oneway_names[tags.get("name", "")] += 1

name = sys.argv[1] if len(sys.argv) > 1 else "-"
print(f"{name} road_ways {road_ways}")
print(f"{name} road_pieces {pieces}")
print(f"{name} one_ways {oneways}")
print(f"{name} one_ways_7th_Street {oneway_names['7th Street']}")
print(f"{name} pois_with_phone {phones}")
print(f"{name} connectivity_nodes {len(ends)}")
print(f"{name} connectivity_edges {edges}")
print(f"{name} connectivity_junctions {sum(1 for n in ends.values() if n >= 2)}")
