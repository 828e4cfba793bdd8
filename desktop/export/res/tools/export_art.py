#!/usr/bin/env python3
"""Draws the export component's pictures from the character pictures below
(one character a pixel) into ../bitmaps, ../icons and ../cursors, named by
their resource ids. Run it from anywhere after changing a picture; the build
embeds what it wrote. With --sheet FILE it also writes every picture side by
side, eight times enlarged, on grey, to look at.

Bitmaps are opaque: their background is the mask colour teal (0, 128, 128),
which the owner-drawn buttons map to the host's background. The colour
survives the 5-6-5 pixels bitmaps load as (128 is exact in five and six
bits). Icons and the cursor are RGBA: '.' is transparent."""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)

MASK = (0, 128, 128)
PALETTE = {
    '.': (0, 0, 0, 0),
    'm': MASK + (255,),
    'k': (0, 0, 0, 255),
    'w': (255, 255, 255, 255),
    'g': (128, 128, 128, 255),
    'G': (96, 96, 96, 255),
    'l': (192, 192, 192, 255),
    'h': (224, 224, 224, 255),
    'r': (200, 30, 30, 255),
    'R': (240, 110, 100, 255),
    'b': (20, 60, 180, 255),
    'B': (110, 160, 240, 255),
    'y': (230, 180, 0, 255),
    'Y': (255, 230, 90, 255),
    'n': (30, 130, 60, 255),
    'N': (120, 200, 130, 255),
}

# The select tool: a dashed selection rectangle with the arrow pointer on it.
SELECT_TOOL = """
mmmmmmmmmmmmmmm
mbbmbbmbbmbbmmm
mbmmmmmmmmmbmmm
mmmmmmmmmmmmmmm
mbmmmmmmmmmbmmm
mbmmmmkmmmmbmmm
mmmmmmkkmmmmmmm
mbmmmmkwkmmbmmm
mbmmmmkwwkmbmmm
mmmmmmkwwwkmmmm
mbbmbbkwwwwkmmm
mmmmmmkwwkkkkmm
mmmmmmkkmkwkmmm
mmmmmmkmmmkwkmm
mmmmmmmmmmkkmmm
"""

# Delete: a red cross over a sheet, 16 x 17.
DELETE = """
mmmmmmmmmmmmmmmm
mmkkkkkkkkkmmmmm
mmkwwwwwwwkkmmmm
mmkwwwwwwwkwkmmm
mmkwgggggwkkkkmm
mmkwwwwwwwwwwkmm
mrrmwggggggrrkmm
mrrrmwwwwwrrrkmm
mmrrrmgggrrrmkmm
mmmrrrmwrrrwwkmm
mmmmrrrrrrgwwkmm
mmmmmrrrrwwwwkmm
mmmmrrrrrrgwwkmm
mmmrrrwwrrrwwkmm
mmrrrwwwwrrrwkmm
mrrrkkkkkkrrrkmm
mrrmmmmmmmmrrmmm
"""


def disabled(picture):
    """The disabled look: every colour but the mask becomes grey, with a
    white highlight one pixel down and right, as grey buttons show it."""
    rows = [list(r) for r in picture]
    out = [['m'] * len(r) for r in rows]
    for y, r in enumerate(rows):
        for x, c in enumerate(r):
            if c not in 'mw' and y + 1 < len(rows) and x + 1 < len(r):
                out[y + 1][x + 1] = 'w'
    for y, r in enumerate(rows):
        for x, c in enumerate(r):
            if c not in 'mw':
                out[y][x] = 'g'
    return [''.join(r) for r in out]


# Icons, 16 x 16.
ICON_DELETE = """
................
..kkkkkkkkk.....
..kwwwwwwwkk....
..kwwwwwwwkwk...
..kwgggggwkkkk..
..kwwwwwwwwwwk..
.rr.wggggggrrk..
.rrr.wwwwwrrrk..
..rrr.gggrrr.k..
...rrr.wrrrwwk..
....rrrrrrgwwk..
.....rrrrwwwwk..
....rrrrrrgwwk..
...rrrwwrrrwwk..
..rrrkkkkkrrrk..
.rrr.......rrr..
"""

ICON_CLEAR_ALL = """
................
.bb.bb.bb.bb....
.b.........b....
................
.b...rr..rr.b...
.b...rrrrrr.b...
......rrrr......
.b....rrrr..b...
.b...rrrrrr.b...
.....rr..rr.....
.b..........b...
.bb.bb.bb.bb....
................
..rr..rr..rr....
..rr..rr..rr....
................
"""

ICON_SELECT_TOOL = """
................
.bb.bb.bb.bb.b..
.b...........b..
................
.b....k......b..
.b....kk.....b..
......kwk.......
.b....kwwk...b..
.b....kwwwk..b..
......kwwwwk....
.bb.bbkwwwwwkb..
......kwwkkkk...
......kk.kwk....
......k...kwk...
...........kk...
................
"""

# The transfer wizard: a handheld and a desktop screen with arrows between.
ICON_WIZARD = """
................
.kkkkkkk........
.kBBBBBk........
.kBBBBBk...kkkk.
.kBBBBBk...kNNk.
.kkkkkkk...kNNk.
....k......kNNk.
..kkkkk....kkkk.
...........knnk.
.....y.....kkkk.
.yyyyyy.........
.....y...y......
........yyyyyy..
.........y......
................
................
"""

# Save: a floppy disk.
ICON_SAVE = """
................
.bbbbbbbbbbbbb..
.bbwwwwwwwwwbbb.
.bbwwwwwwwwwbbb.
.bbwgggggggwbbb.
.bbwwwwwwwwwbbb.
.bbwgggggggwbbb.
.bbwwwwwwwwwbbb.
.bbbbbbbbbbbbbb.
.bbbhhhhhhhbbbb.
.bbbhhkkhhhbbbb.
.bbbhhkkhhhbbbb.
.bbbhhkkhhhbbbb.
.bbbhhhhhhhbbbb.
..bbbbbbbbbbbbb.
................
"""

# New: a sheet with a folded corner and a star.
ICON_NEW = """
...........y....
.kkkkkkkk..y....
.kwwwwwwkkyyy...
.kwwwwwwkwk.y...
.kwwwwwwkkkk....
.kwwwwwwwwwk....
.kwwwwwwwwwk....
.kwwwwwwwwwk....
.kwwwwwwwwwk....
.kwwwwwwwwwk....
.kwwwwwwwwwk....
.kwwwwwwwwwk....
.kwwwwwwwwwk....
.kwwwwwwwwwk....
.kkkkkkkkkkk....
................
"""

# The area selection cursor: a cross hair, its point in the middle, with a
# small rectangle below right.
CURSOR_SELECT = """
.......k.......................
.......k.......................
.......k.......................
.......k.......................
.......k.......................
.......w.......................
...............................
kkkkkw...wkkkkk................
...............................
.......w.......................
.......k.......................
.......k.kkkkkkk...............
.......k.kwwwwwk...............
.......k.kwwwwwk...............
.......k.kwwwwwk...............
.........kkkkkkk...............
...............................
...............................
...............................
...............................
...............................
...............................
...............................
...............................
...............................
...............................
...............................
...............................
...............................
...............................
...............................
...............................
"""

CURSOR_HOT = (7, 7)


def rows(text):
    return text.strip('\n').split('\n')


def check(picture, width, height, name):
    assert len(picture) == height and all(len(r) == width for r in picture), name


def write_png(path, picture, rgba, scale=1, background=None):
    """Writes a picture, each character a `scale` square, as 8-bit RGB or
    RGBA. `background` fills transparent pixels (for the sheet)."""
    def colour(c):
        r, g, b, a = PALETTE[c]
        if background is not None and a == 0:
            return background
        return (r, g, b, a) if rgba else (r, g, b)
    pixels = [[colour(c) for c in row for _ in range(scale)] for row in picture for _ in range(scale)]
    write_pixels(path, pixels)


def write_pixels(path, pixels):
    width, height = len(pixels[0]), len(pixels)
    channels = len(pixels[0][0])
    raw = b''.join(b'\0' + b''.join(bytes(c) for c in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6 if channels == 4 else 2, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        f.write(chunk(b'IEND', b''))


def art():
    """(folder, file name, picture, RGBA) for every picture."""
    select, delete = rows(SELECT_TOOL), rows(DELETE)
    check(select, 15, 15, 'select tool')
    check(delete, 16, 17, 'delete')
    out = [
        ('bitmaps', '220-select-tool.png', select, False),
        ('bitmaps', '18209-delete.png', delete, False),
        ('bitmaps', '18215-delete-disabled.png', disabled(delete), False),
        ('bitmaps', '18216-select-tool-disabled.png', disabled(select), False),
    ]
    icons = [(229, 'delete', ICON_DELETE), (230, 'clear-all', ICON_CLEAR_ALL), (231, 'select-tool', ICON_SELECT_TOOL),
             (232, 'wizard', ICON_WIZARD), (233, 'save', ICON_SAVE), (234, 'new', ICON_NEW)]
    for number, name, text in icons:
        picture = rows(text)
        check(picture, 16, 16, name)
        out.append(('icons', '%d-%s.png' % (number, name), picture, True))
    cursor = rows(CURSOR_SELECT)
    check(cursor, 31, 32, 'cursor')
    cursor = [r + '.' for r in cursor]  # 32 x 32
    out.append(('cursors', '217-%dx%d-select-area.png' % CURSOR_HOT, cursor, True))
    return out


def sheet(path, pictures, scale=8, gap=8):
    grey = (160, 160, 160)
    height = max(len(p) for _, _, p, _ in pictures) * scale + 2 * gap
    width = sum(len(p[0]) * scale + gap for _, _, p, _ in pictures) + gap
    canvas = [[grey] * width for _ in range(height)]
    x = gap
    for _, _, picture, _ in pictures:
        for y, row in enumerate(picture):
            for cx, c in enumerate(row):
                r, g, b, a = PALETTE[c]
                for dy in range(scale):
                    for dx in range(scale):
                        if a:
                            canvas[gap + y * scale + dy][x + cx * scale + dx] = (r, g, b)
        x += len(picture[0]) * scale + gap
    write_pixels(path, canvas)


def main(argv):
    pictures = art()
    for folder, name, picture, rgba in pictures:
        os.makedirs(os.path.join(RES, folder), exist_ok=True)
        write_png(os.path.join(RES, folder, name), picture, rgba)
    if len(argv) == 3 and argv[1] == '--sheet':
        sheet(argv[2], pictures)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
