#!/usr/bin/env python3
"""Writes tiling_fixture.inc: tiling figures worked out here, apart from the
C++ code, for the tests to compare with.

    python3 desktop/export/tiling/tests/make_tiling_fixture.py > desktop/export/tiling/tests/tiling_fixture.inc

Contents: for kinds 1-5 and levels 0-13 every row's column count (as runs of
equal counts, north to south), chosen tile rectangles, and the row and
column of the world's bounds.
"""
import math

UNIT = 2.0 ** 23
WEST, NORTH, EAST, SOUTH = 0x26000000, 0x53000000, 0xD9FFFFFF, 0xAD000000
H = (256 - NORTH / UNIT) - (256 - SOUTH / UNIT)
W = (EAST / UNIT - 256) - (WEST / UNIT - 256)
h, w = H / 2, W / 2


def columns(kind, row, level):
    R = 2 ** level
    rs = R - row - 1
    if kind in (1, 4):
        return R
    if kind == 2:
        d = R // 8
        if row < d:
            return max(R // 2 ** (d - row), 4)
        if rs < d:
            return max(R // 2 ** (d - rs), 4)
        return R
    if kind == 3:
        for n in range(20, -1, -1):
            e = R // (8 * 2 ** n)
            if row < e or rs < e:
                return max(R // 2 ** (n + 1), 4)
        return R
    # kind 5: the power of two nearest below R cos(latitude), rounded up
    # when the next bit is set too.
    a = (math.pi / (2 * R)) * (R - 2 * row - 1)
    v = int(R * math.cos(a) - 1.5707963267948966 + 1.5)
    top = None
    for bit in range(level, -1, -1):
        if v >> bit & 1:
            top = bit
            break
    if top is None:
        return 1
    c = 2 ** top
    if top > 0 and v >> (top - 1) & 1:
        c *= 2
    return min(c, R)


def clamp(v, lo, hi):
    return max(lo, min(hi, v))


def row_top(kind, level, r):
    R = 2 ** level
    if kind == 4:  # shifts, with every kind's clamps
        return clamp(r << (32 - level), NORTH, SOUTH)
    return clamp(math.floor((256 - ((R - r) * H / R - h)) * UNIT + 0.5), NORTH, SOUTH)


def col_left(kind, level, c, C):
    if kind == 4:
        return clamp(c << (32 - level), WEST, EAST)
    return clamp(math.floor(((c * W / C - w) + 256) * UNIT + 0.5), WEST, EAST)


def row_of(kind, level, y):
    R = 2 ** level
    if kind == 4:  # shifts: never R, and no R - 1 rule
        return 0 if level == 0 else y >> (32 - level)
    v = int((h - (256 - y / UNIT)) * R / H)
    return R - 1 if v == R else v


def col_of(kind, level, x, C):
    if kind == 4:  # shifts, and no C - 1 rule
        return 0 if level == 0 else x >> (32 - level)
    v = int((x / UNIT - 256 + w) / W * C)
    return C - 1 if v == C else v


print("// Made by make_tiling_fixture.py (see its first lines); do not edit.")
print("// Column counts: {kind, level, rows in the run, columns}, north to south.")
print("static const ColumnRun kColumnRuns[] = {")
for kind in range(1, 6):
    for level in range(0, 14):
        R = 2 ** level
        runs = []
        for r in range(R):
            c = columns(kind, r, level)
            if runs and runs[-1][1] == c:
                runs[-1][0] += 1
            else:
                runs.append([1, c])
        print("    " + " ".join("{%d, %d, %d, %d}," % (kind, level, n, c) for n, c in runs))
print("};")

print("// Tile rectangles: {kind, level, row, column, x1, y1, x2, y2}.")
print("static const TileRectCase kTileRects[] = {")
for kind in range(1, 6):
    for level in (0, 1, 3, 7, 13):
        R = 2 ** level
        for r in sorted({0, R // 3, R // 2, R - 1}):
            C = columns(kind, r, level)
            for c in sorted({0, C // 2, C - 1}):
                print("    {%d, %d, %d, %d, 0x%08X, 0x%08X, 0x%08X, 0x%08X}," % (
                    kind, level, r, c, col_left(kind, level, c, C), row_top(kind, level, r),
                    col_left(kind, level, c + 1, C), row_top(kind, level, r + 1)))
print("};")

print("// Rows and columns at the world's bounds: {kind, level, x or y, columns, result};")
print("// columns 0 marks a row query.")
print("static const BoundCase kBounds[] = {")
for kind in range(1, 6):
    for level in (0, 1, 5, 13):
        R = 2 ** level
        for y in (NORTH, SOUTH, (NORTH + SOUTH) // 2):
            print("    {%d, %d, 0x%08X, 0, %d}," % (kind, level, y, row_of(kind, level, y)))
        for C in sorted({1, R, columns(kind, R // 2, level)}):
            for x in (WEST, EAST, 0x80000000):
                print("    {%d, %d, 0x%08X, %d, %d}," % (kind, level, x, C, col_of(kind, level, x, C)))
print("};")
