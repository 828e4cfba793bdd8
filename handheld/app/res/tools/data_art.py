#!/usr/bin/env python3
"""Draws the Data dialog's list images (bitmap 173: 16x16, item plain, in
use, large, tracked) and the Manage Maps tree's images (bitmap 105: 16x15,
open folder, closed folder, program, file; bitmap 188: 16x15, none,
unchecked box, checked box) as PNG files from the pictures below, one
character a pixel looked up in PALETTE. Green ('m') is the mask colour the
image lists leave transparent. Run it from handheld/app/res."""
from pngart import COLOURS, lines, strip, write_png

PALETTE = COLOURS

PAGE = """
mmkkkkkkkkkmmmmm
mmkwwwwwwwkkmmmm
mmkwwwwwwwkwkmmm
mmkwggggwwkkkkmm
mmkwwwwwwwwwwkmm
mmkwggggggggwkmm
mmkwwwwwwwwwwkmm
mmkwggggggggwkmm
mmkwwwwwwwwwwkmm
mmkwggggggggwkmm
mmkwwwwwwwwwwkmm
mmkwggggggggwkmm
mmkwwwwwwwwwwkmm
mmkwwwwwwwwwwkmm
mmkkkkkkkkkkkkmm
mmmmmmmmmmmmmmmm
"""


def overlay(base, mark, at_row, at_col):
    rows = [list(r) for r in base]
    for i, line in enumerate(mark):
        for j, c in enumerate(line):
            if c != '.':
                rows[at_row + i][at_col + j] = c
    return [''.join(r) for r in rows]


IN_USE = lines("""
.kkkkk.
kBBBBBk
kBbbbBk
kBbbbBk
kBbbbBk
kBBBBBk
.kkkkk.
""")

LARGE = lines("""
kkkkkkk
krrrrrk
krwrrrk
krwrrrk
krwrrrk
krwwwrk
kkkkkkk
""")

TRACKED = lines("""
...kk...
..kook..
.kooook.
kooooook
kkkookkk
...ook..
...ook..
...kkk..
""")

FOLDER_CLOSED = """
mmmmmmmmmmmmmmmm
mmkkkkmmmmmmmmmm
mkYYYYkmmmmmmmmm
kYYYYYYkkkkkkkmm
kyyyyyyyyyyyykmm
kyYYYYYYYYYYykmm
kyYYYYYYYYYYykmm
kyYYYYYYYYYYykmm
kyYYYYYYYYYYykmm
kyYYYYYYYYYYykmm
kyYYYYYYYYYYykmm
kyyyyyyyyyyyykmm
kkkkkkkkkkkkkkmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
"""

FOLDER_OPEN = """
mmmmmmmmmmmmmmmm
mmkkkkmmmmmmmmmm
mkYYYYkmmmmmmmmm
kYYYYYYkkkkkkmmm
kYwwwwwwwwwwkmmm
kYwkkkkkkkkkkkkk
kYwkYYYYYYYYYYyk
kYkYYYYYYYYYYykm
kYkYYYYYYYYYYykm
kkYYYYYYYYYYykmm
kkYYYYYYYYYYykmm
kyyyyyyyyyyykmmm
kkkkkkkkkkkkmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
"""

PROGRAM = """
mmmmmmmmmmmmmmmm
kkkkkkkkkkkkkkmm
kbbbbbbbbbbbbkmm
kbwbwbwbbbbbbkmm
kkkkkkkkkkkkkkmm
kwwwwwwwwwwwwkmm
kwBBBBBwwwwwwkmm
kwBBBBBwggggwkmm
kwBBBBBwwwwwwkmm
kwBBBBBwggggwkmm
kwwwwwwwwwwwwkmm
kkkkkkkkkkkkkkmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
"""

FILE = '\n'.join(lines(PAGE)[:15])

BLANK = '\n'.join(['m' * 16] * 15)

UNCHECKED = """
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mkkkkkkkkkkkkmmm
mkwwwwwwwwwwkmmm
mkwwwwwwwwwwkmmm
mkwwwwwwwwwwkmmm
mkwwwwwwwwwwkmmm
mkwwwwwwwwwwkmmm
mkwwwwwwwwwwkmmm
mkwwwwwwwwwwkmmm
mkwwwwwwwwwwkmmm
mkwwwwwwwwwwkmmm
mkwwwwwwwwwwkmmm
mkkkkkkkkkkkkmmm
mmmmmmmmmmmmmmmm
"""

CHECKED = """
mmmmmmmmmmmmmmmm
mmmmmmmmmmmmmmmm
mkkkkkkkkkkkkmmm
mkwwwwwwwwwwkmmm
mkwwwwwwwwkwkmmm
mkwwwwwwwkkwkmmm
mkwwwwwwkkkwkmmm
mkwkwwwkkkwwkmmm
mkwkkwkkkwwwkmmm
mkwkkkkkwwwwkmmm
mkwwkkkwwwwwkmmm
mkwwwkwwwwwwkmmm
mkwwwwwwwwwwkmmm
mkkkkkkkkkkkkmmm
mmmmmmmmmmmmmmmm
"""


page = lines(PAGE)
write_png('bitmaps/173-data-list.png',
          strip([page, overlay(page, IN_USE, 8, 8), overlay(page, LARGE, 8, 8), overlay(page, TRACKED, 7, 8)]),
          PALETTE)
write_png('bitmaps/105-folder-tree.png', strip([FOLDER_OPEN, FOLDER_CLOSED, PROGRAM, FILE]), PALETTE)
write_png('bitmaps/188-check-boxes.png', strip([BLANK, UNCHECKED, CHECKED]), PALETTE)
