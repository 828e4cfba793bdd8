#!/usr/bin/env python3
"""Draws the Find results' list images (bitmap 174: 16x16 each, left to
right: map point, map line, waypoint, town, contact, unused, street position
by house number) as a PNG file from the pictures below, one character a
pixel looked up in PALETTE. Green ('m') is the mask colour the image list
leaves transparent. Run it from handheld/app/res."""
from pngart import COLOURS, strip, write_png

PALETTE = dict(COLOURS, n=(140, 90, 40))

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


def main():
    write_png("bitmaps/174-find-results.png", strip((POINT, LINE, WAYPOINT, TOWN, CONTACT, UNUSED, HOUSE), height=16),
              PALETTE)


if __name__ == "__main__":
    main()
