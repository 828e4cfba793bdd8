#!/usr/bin/env python3
"""Draws the Directions list's row icons (bitmap 2502: 16x16 each, left to
right, by the class code of the road that starts at the item: 0 any other
class, 1 classes 0 and 2 (highways), 2 class 6 (a direct leg), 3 class 1
(major roads), 4 classes 3 to 5 (streets), 5 classes 7 and 8 (ramps and
ferries)) as a PNG file from the pictures below, one character a pixel
looked up in PALETTE. Green ('m') is the mask colour the image list leaves
transparent. Run it from handheld/app/res."""
from pngart import COLOURS, strip, write_png

PALETTE = dict(COLOURS, c=(90, 160, 230))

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


def main():
    write_png("bitmaps/2502-directions.png", strip((OTHER, HIGHWAY, DIRECT, MAJOR, STREET, RAMP), height=16), PALETTE)


if __name__ == "__main__":
    main()
