#!/usr/bin/env python3
"""Draws the Directions list's row icons (bitmap 2502: 16x16 each, left to
right, by the class code of the road that starts at the item: 0 any other
class, 1 classes 0 and 2 (highways), 2 class 6 (a direct leg), 3 class 1
(major roads), 4 classes 3 to 5 (streets), 5 classes 7 and 8 (ramps and
ferries)) as a PNG file from the pictures below, one character a pixel
looked up in PALETTE. Green ('m') is the mask colour the image list leaves
transparent. Run it from handheld/app/res."""
import struct
import zlib

PALETTE = {
    'm': (0, 255, 0),
    'k': (0, 0, 0),
    'w': (255, 255, 255),
    'g': (128, 128, 128),
    'l': (200, 200, 200),
    'r': (200, 30, 30),
    'b': (20, 60, 180),
    'c': (90, 160, 230),
    'y': (230, 180, 0),
    'o': (230, 120, 0),
}

OTHER = """
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmmmkkmmmmmmm
mmmmmmkggkmmmmmm
mmmmmkggggkmmmmm
mmmmmkggggkmmmmm
mmmmmmkggkmmmmmm
mmmmmmmkkmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
"""

HIGHWAY = """
mmmmmmmmmmmmmmmm
mkkkkkkkkkkkkkkm
mkrrrrrrrrrrrrkm
mkrrrrrrrrrrrrkm
mkkkkkkkkkkkkkkm
mkbbbbbbbbbbbbkm
mkbbwwbbbbwwbbkm
mkbbwwbbbbwwbbkm
mkbbwwwwwwwwbbkm
mkbbwwbbbbwwbbkm
mmkbwwbbbbwwbkmm
mmkbbbbbbbbbbkmm
mmmkbbbbbbbbkmmm
mmmmkkbbbbkkmmmm
mmmmmmkkkkmmmmmm
mmmmmmmmmmmmmmmm
"""

DIRECT = """
mmmmmmmmmmmmmmmm
mmmmmmmmmkkkkkkm
mmmmmmmmmmkoooom
mmmmmmmmmmmkooom
mmmmmmmmmmkoooom
mmmmmmmmmkoookom
mmmmmmmmkoookmkm
mmmmmmmkoookmmmm
mmmmmmkoookmmmmm
mmmmmkoookmmmmmm
mmmmkoookmmmmmmm
mmmkoookmmmmmmmm
mmkkookmmmmmmmmm
mkkkkkmmmmmmmmmm
mkkkkmmmmmmmmmmm
mmmmmmmmmmmmmmmm
"""

MAJOR = """
mmmmmmmmmmmmmmmm
mmmmmkkkkkkmmmmm
mmmmkwwwwwwkmmmm
mmmkwwkkkkwwkmmm
mmkwwkmmmmkwwkmm
mkwwkmmkkmmkwwkm
mkwkmmkrrkmmkwkm
mkwkmkrrrrkmkwkm
mkwkmkrrrrkmkwkm
mkwkmmkrrkmmkwkm
mkwwkmmkkmmkwwkm
mmkwwkmmmmkwwkmm
mmmkwwkkkkwwkmmm
mmmmkwwwwwwkmmmm
mmmmmkkkkkkmmmmm
mmmmmmmmmmmmmmmm
"""

STREET = """
mmmmmmmmmmmmmmmm
mmmmkggggggkmmmm
mmmmkggggggkmmmm
mmmmkgggyggkmmmm
mmmmkgggyggkmmmm
mmmmkggggggkmmmm
mmmmkggggggkmmmm
mmmmkgggyggkmmmm
mmmmkgggyggkmmmm
mmmmkggggggkmmmm
mmmmkggggggkmmmm
mmmmkgggyggkmmmm
mmmmkgggyggkmmmm
mmmmkggggggkmmmm
mmmmkggggggkmmmm
mmmmmmmmmmmmmmmm
"""

RAMP = """
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmkkmmmmmm
mmmmmmmkwwkmmmmm
mmmmmmkwwwwkmmmm
mmmmmmmkwwkmmmmm
mmmkkkkkwwkkkkmm
mmkwwwwwwwwwwwkm
mmkbbbbbbbbbbkmm
mmmkbbbbbbbbkmmm
mmmmmmmmmmmmmmmm
mcccmmcccmmcccmm
ccmccccmccccmccm
mmmmmmmmmmmmmmmm
mcccmmcccmmcccmm
ccmccccmccccmccm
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
    images = [rows(p) for p in (OTHER, HIGHWAY, DIRECT, MAJOR, STREET, RAMP)]
    pixels = [[PALETTE[ch] for img in images for ch in img[y]] for y in range(16)]
    write_png("bitmaps/2502-directions.png", 16 * len(images), 16, pixels)


if __name__ == "__main__":
    main()
