#!/usr/bin/env python3
"""Independent model of the pixel arithmetic of ztGfx's pixel writers.

Written from the rules alone (not from the C++), it writes the tables that
gfx_pixel_model_test.cpp compares the library with:

    python3 desktop/gfx/tests/model/pixel_model.py > desktop/gfx/tests/model/pixel_model.txt

Each table starts with a line "table NAME ROWS COLS" followed by ROWS lines of
COLS values in two-digit hex (runs: decimal, one case per line).
"""

SAMPLE = [0, 1, 2, 30, 31, 64, 127, 128, 129, 200, 254, 255]


def shade(c, f, top):
    """Brightness factor f: below 127 darker, 127 unchanged, above lighter."""
    if f < 127:
        return c * f // 127
    if f == 127:
        return c
    return min(top, c + (top - c) * (f - 127) // 128)


def blend(c, a, colour):
    return (c * (255 - a) + a * colour) // 255


def blend5(c5, a, colour8):
    c8 = c5 * 255 // 31
    return blend(c8, a, colour8) * 31 // 255


def stride(width, bpp):
    return (width * bpp + 31) // 32 * 4


def table(name, rows):
    print(f"table {name} {len(rows)} {len(rows[0])}")
    for r in rows:
        print("".join(f"{v:02x}" for v in r))


def runs():
    """Byte offsets of the pixels a run writes.

    Case: DIB width, height, bits, top-down (0/1), area origin x, y, area
    width, height (the part of the DIB the run may touch), run x, y, length.
    The DIB's own height and stride address its rows, whatever the area.
    """
    cases = [
        (8, 6, 24, 0, 0, 0, 8, 6, 2, 1, 3),
        (8, 6, 24, 0, 0, 0, 8, 6, -3, 0, 5),
        (8, 6, 32, 0, 0, 0, 8, 6, 6, 5, 9),
        (8, 6, 32, 1, 0, 0, 8, 6, 0, 0, 2),
        (8, 6, 16, 0, 0, 0, 8, 6, 7, 2, 4),
        (8, 6, 16, 1, 0, 0, 8, 6, -1, 3, 3),
        (8, 6, 24, 0, 0, 0, 8, 6, 1, 6, 3),
        (8, 6, 24, 0, 0, 0, 8, 6, 1, -1, 3),
        (5, 3, 24, 0, 0, 0, 5, 3, 0, 0, 5),
        (5, 3, 16, 0, 0, 0, 5, 3, 0, 2, 5),
        (9, 7, 24, 0, 100, 50, 4, 3, 99, 51, 8),
        (9, 7, 32, 0, 100, 50, 4, 3, 101, 52, 2),
        (9, 7, 32, 0, 100, 50, 4, 3, 101, 53, 2),
        (9, 7, 24, 0, -10, -20, 9, 7, -12, -18, 4),
    ]
    print(f"runs {len(cases)}")
    for (w, h, bpp, top, ox, oy, aw, ah, x, y, n) in cases:
        n0 = n
        bytes_pp = bpp // 8
        s = stride(w, bpp)
        offsets = []
        yy = y - oy
        xx = x - ox
        if 0 <= yy < ah:
            if xx < 0:
                n += xx
                xx = 0
            row = yy if top else h - yy - 1
            while n > 0 and xx < aw:
                offsets.append(row * s + xx * bytes_pp)
                xx += 1
                n -= 1
        print(w, h, bpp, top, ox, oy, aw, ah, x, y, n0, len(offsets), *offsets)


def main():
    table("shade8", [[shade(c, f, 255) for c in range(256)] for f in range(256)])
    table("shade5", [[shade(c, f, 31) for c in range(32)] for f in range(256)])
    table("blend8", [[blend(c, a, C) for c in SAMPLE for C in SAMPLE] for a in range(256)])
    table("blend5", [[blend5(c, a, C) for c in range(32) for C in SAMPLE] for a in range(256)])
    table("plain5", [[c * 31 // 255 for c in range(256)]])
    table("stride", [[stride(w, bpp) for w in range(1, 41)] for bpp in (1, 4, 8, 16, 24, 32)])
    print("sample " + " ".join(str(v) for v in SAMPLE))
    runs()


if __name__ == "__main__":
    main()
