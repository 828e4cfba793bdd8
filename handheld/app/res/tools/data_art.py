#!/usr/bin/env python3
"""Draws the Data dialog's list images (bitmap 173: 16x16, item plain, in
use, large, tracked) and the Manage Maps tree's images (bitmap 105: 16x15,
open folder, closed folder, program, file; bitmap 188: 16x15, none,
unchecked box, checked box) as PNG files from the pictures below, one
character a pixel looked up in PALETTE. Green ('m') is the mask colour the
image lists leave transparent. Run it from handheld/app/res."""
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
    'B': (110, 160, 240),
    'y': (230, 180, 0),
    'Y': (255, 230, 90),
    'o': (230, 120, 0),
}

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


def lines(text):
    return [l for l in text.strip('\n').split('\n')]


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


def strip(pictures):
    rows = [lines(p) if isinstance(p, str) else p for p in pictures]
    height = len(rows[0])
    for r in rows:
        assert len(r) == height and all(len(line) == 16 for line in r), r
    return [''.join(r[y] for r in rows) for y in range(height)]


def write_png(path, picture):
    width, height = len(picture[0]), len(picture)
    raw = b''.join(b'\x00' + b''.join(bytes(PALETTE[c]) for c in row) for row in picture)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


page = lines(PAGE)
write_png('bitmaps/173-data-list.png',
          strip([page, overlay(page, IN_USE, 8, 8), overlay(page, LARGE, 8, 8), overlay(page, TRACKED, 7, 8)]))
write_png('bitmaps/105-folder-tree.png', strip([FOLDER_OPEN, FOLDER_CLOSED, PROGRAM, FILE]))
write_png('bitmaps/188-check-boxes.png', strip([BLANK, UNCHECKED, CHECKED]))
