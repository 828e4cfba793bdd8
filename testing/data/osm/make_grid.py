#!/usr/bin/env python3
"""Writes a dense street grid as OSM XML: N streets running east-west and N
avenues running north-south, crossing at every node, about 110 m apart, in
an empty spot west of West Oakland. Every crossing is a junction; the cutter
halves its pieces and the road records link across them.

    python3 make_grid.py 40 > dense-grid.osm
"""
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 40
lat0, lon0, step = 37.70, -122.45, 0.001
print("<?xml version='1.0' encoding='UTF-8'?>")
print('<osm version="0.6" generator="make_grid.py">')
for j in range(n):
    for i in range(n):
        print(f'  <node id="{j * n + i + 1}" lat="{lat0 + j * step:.7f}" lon="{lon0 + i * step:.7f}"/>')
way = 1
for j in range(n):
    refs = "".join(f'<nd ref="{j * n + i + 1}"/>' for i in range(n))
    print(f'  <way id="{way}">{refs}<tag k="highway" v="residential"/>'
          f'<tag k="name" v="Street {j + 1}"/></way>')
    way += 1
for i in range(n):
    refs = "".join(f'<nd ref="{j * n + i + 1}"/>' for j in range(n))
    kind = "secondary" if i % 10 == 0 else "residential"
    print(f'  <way id="{way}">{refs}<tag k="highway" v="{kind}"/>'
          f'<tag k="name" v="Avenue {i + 1}"/></way>')
    way += 1
print("</osm>")
