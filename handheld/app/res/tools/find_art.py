#!/usr/bin/env python3
"""Draws the Find results' list images (bitmap 174: 16x16 each, left to
right: map point, map line, waypoint, town, contact, unused, street position
by house number) as a PNG file from the pictures below, one character a
pixel looked up in PALETTE. Green ('m') is the mask colour the image list
leaves transparent. Run it from handheld/app/res."""
import struct
import zlib

PALETTE = {
    'm': (0, 255, 0),
    'k': (0, 0, 0),
    'w': (255, 255, 255),
    'g': (128, 128, 128),
    'r': (200, 30, 30),
    'b': (20, 60, 180),
    'y': (230, 180, 0),
    'o': (230, 120, 0),
    'n': (140, 90, 40),
}

POINT = """
mmmmmmmmmmmmmmmm
mmmmmmkkkkmmmmmm
mmmmmkrrrrkmmmmm
mmmmkrrwwrrkmmmm
mmmmkrwwwwrkmmmm
mmmmkrwwwwrkmmmm
mmmmkrrwwrrkmmmm
mmmmmkrrrrkmmmmm
mmmmmkrrrrkmmmmm
mmmmmmkrrkmmmmmm
mmmmmmkrrkmmmmmm
mmmmmmmkkmmmmmmm
mmmmmmmkkmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
"""

LINE = """
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmkkkm
mmmmmmmmmmmkgggk
mmmmmmmmmmkgggkm
mmmmmmmmmkgggkmm
mmmmmmmmkgyyykmm
mmmmmmmkgggkmmmm
mmmmmmkgggkmmmmm
mmmmmkgyyykmmmmm
mmmmkgggkmmmmmmm
mmmkgggkmmmmmmmm
mmkgyyykmmmmmmmm
mkgggkmmmmmmmmmm
kgggkmmmmmmmmmmm
mkkkmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
"""

WAYPOINT = """
mmmmmmmmmmmmmmmm
mmmkkmmmmmmmmmmm
mmmkbbbbbbbbkmmm
mmmkbbbbbbbbbkmm
mmmkbbbwwbbbbbkm
mmmkbbbwwbbbbkmm
mmmkbbbbbbbbkmmm
mmmkkkkkkkkkmmmm
mmmkkmmmmmmmmmmm
mmmkkmmmmmmmmmmm
mmmkkmmmmmmmmmmm
mmmkkmmmmmmmmmmm
mmmkkmmmmmmmmmmm
mmkkkkmmmmmmmmmm
mkkkkkkmmmmmmmmm
mmmmmmmmmmmmmmmm
"""

TOWN = """
mmmmmmmmmmmmmmmm
mmmmmmmmkkkmmmmm
mmmmmmmmkgkmmmmm
mmmmmmmkkgkkmmmm
mmmmmmmkgggkmmmm
mmkkkkmkgwgkmmmm
mmkggkmkgggkkkkm
mmkgwkmkgwgkggkm
mmkggkmkgggkwgkm
mmkgwkmkgwgkggkm
mmkggkmkgggkwgkm
mmkgwkmkgwgkggkm
mmkggkmkgggkggkm
mkkkkkkkkkkkkkkk
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
"""

CONTACT = """
mmmmmmmmmmmmmmmm
mmmmmmkkkkmmmmmm
mmmmmkooookmmmmm
mmmmkooooookmmmm
mmmmkooooookmmmm
mmmmkooooookmmmm
mmmmmkooookmmmmm
mmmmmmkkkkmmmmmm
mmmmkkbbbbkkmmmm
mmmkbbbbbbbbkmmm
mmkbbbbbbbbbbkmm
mmkbbbbbbbbbbkmm
mmkbbbbbbbbbbkmm
mmkkkkkkkkkkkkmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
"""

UNUSED = "\n".join(["m" * 16] * 16)

HOUSE = """
mmmmmmmmmmmmmmmm
mmmmmmmkkmmmmmmm
mmmmmmkrrkmmmmmm
mmmmmkrrrrkmmmmm
mmmmkrrrrrrkmmmm
mmmkrrrrrrrrkmmm
mmkrrrrrrrrrrkmm
mkkkkkkkkkkkkkkm
mmkwwwwwwwwwwkmm
mmkwbbwwwnnwwkmm
mmkwbbwwwnnwwkmm
mmkwwwwwwnnwwkmm
mmkwwwwwwnnwwkmm
mmkkkkkkkkkkkkmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
"""


def rows(picture):
    out = [line for line in picture.strip().split("\n")]
    assert len(out) == 16 and all(len(r) == 16 for r in out), picture
    return out


def write_png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    images = [rows(p) for p in (POINT, LINE, WAYPOINT, TOWN, CONTACT, UNUSED, HOUSE)]
    pixels = [[PALETTE[ch] for img in images for ch in img[y]] for y in range(16)]
    write_png("bitmaps/174-find-results.png", 16 * len(images), 16, pixels)


if __name__ == "__main__":
    main()
