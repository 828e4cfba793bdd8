#!/usr/bin/env python3
"""Reads a routing connectivity folder from its layout alone and checks it:
the version record, tiles in ascending key order, nodes within their tile and
sorted by y then x, edge counts and first edges consecutive, every target a
node, names and shapes inside their tile's blocks, and the totals against
the independent reference counts.

    read_connectivity.py FOLDER REFERENCE_COUNTS NAME [LISTING]

With LISTING, every node is also written there in file order ("N number x y
edges"), each followed by its edges ("E ordinal class" and the points from
the node through the shape to the end node).
"""
import struct
import sys
from pathlib import Path


def main():
    folder, ref_file, name = Path(sys.argv[1]), sys.argv[2], sys.argv[3]
    listing = open(sys.argv[4], "w") if len(sys.argv) > 4 else None
    ref = {}
    for line in open(ref_file):
        f, key, value = line.split()
        if f == name:
            ref[key] = int(value)
    read = lambda n: (folder / n).read_bytes()
    ver = struct.unpack("<4i", read("ConnVer.dat"))
    assert ver == (4, 4, 10, 0), ver
    bits = ver[1]
    nodes, edges, ns, ids, ind = (read(n) for n in
                                  ("Nodes.dat", "Edges.dat", "NameShap.dat", "NodeIDs.dat", "Nodes.ind"))
    assert len(ind) % 18 == 0 and len(nodes) % 12 == 0 and len(edges) % 11 == 0
    assert len(ids) == len(nodes) // 12 * 8
    node_count, edge_count = len(nodes) // 12, len(edges) // 11
    expected_edge, seen_nodes, junctions, shape_points = 0, 0, 0, 0
    last_key = -1
    for t in range(0, len(ind), 18):
        key, first, count, off, name_len, shape_len = struct.unpack_from("<IIHIHH", ind, t)
        assert key > last_key, "tiles out of order"
        last_key = key
        assert first == seen_nodes, "tiles do not follow each other"
        names = ns[off:off + name_len]
        shapes = ns[off + name_len:off + name_len + shape_len]
        assert len(shapes) == shape_len, "shape block past the file"
        prev = None
        for k in range(first, first + count):
            x, y, packed = struct.unpack_from("<III", nodes, 12 * k)
            assert (y >> 23) * 65536 + (x >> 23) == key, "node outside its tile"
            assert prev is None or (y, x) > prev, "nodes not sorted by y, then x"
            prev = (y, x)
            n, e0 = packed >> (32 - bits), packed & ((1 << (32 - bits)) - 1)
            assert e0 == expected_edge, "edges of nodes not consecutive"
            if listing:
                print(f"N {k} {x} {y} {n}", file=listing)
            for e in range(e0, e0 + n):
                target, _, name_off, shape_off, cls = struct.unpack_from("<IHHHB", edges, 11 * e)
                assert target < node_count, "edge to no node"
                if listing:
                    pts = [(x, y)]
                    if shape_off != 0xFFFF:
                        pts += [struct.unpack_from("<II", shapes, shape_off + 1 + 8 * i)
                                for i in range(shapes[shape_off])]
                    pts.append(struct.unpack_from("<II", nodes, 12 * target)[:2])
                    print(f"E {e - e0} {cls} " + " ".join(f"{a},{b}" for a, b in pts), file=listing)
                assert 1 <= cls & 0x0F <= 9, "road class"
                if name_off != 0xFFFF:
                    end = names.index(b"\0", name_off)
                    assert end > name_off, "empty name stored"
                if shape_off != 0xFFFF:
                    m = shapes[shape_off]
                    assert 1 <= m <= 255 and shape_off + 1 + 8 * m <= len(shapes)
                    shape_points += m
            expected_edge += n
            junctions += 1 if struct.unpack_from("<II", ids, 8 * k)[1] else 0
        seen_nodes += count
    assert seen_nodes == node_count and expected_edge == edge_count
    if listing:
        listing.close()
    assert node_count == ref["connectivity_nodes"], (node_count, ref)
    assert edge_count == ref["connectivity_edges"], (edge_count, ref)
    assert junctions == ref["connectivity_junctions"], (junctions, ref)
    print(f"{name}: {node_count} nodes, {edge_count} edges, {junctions} junctions, "
          f"{shape_points} shape points")


if __name__ == "__main__":
    main()
