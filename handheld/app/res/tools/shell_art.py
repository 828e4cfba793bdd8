#!/usr/bin/env python3
"""Draws QarnHH's toolbar strips (bitmaps 108 and 112) and its icon (101) as
PNG files from the little pictures below: each picture is 16 rows of 16
characters, one character a pixel, looked up in PALETTE. Run it from
handheld/app/res to write bitmaps/108-toolbar-off.png,
bitmaps/112-toolbar-on.png, icons/101-qarnhh.png and the status images
one by one (bitmaps 118 and 144-148)."""
import struct
import zlib

PALETTE = {
    '.': (0, 0, 0, 0),          # transparent: the bar shows through
    ' ': (0, 0, 0, 0),
    'k': (0, 0, 0, 255),
    'w': (255, 255, 255, 255),
    'g': (128, 128, 128, 255),
    'l': (170, 170, 170, 255),
    'r': (200, 30, 30, 255),
    'R': (255, 90, 90, 255),
    'G': (20, 150, 40, 255),
    'L': (120, 220, 120, 255),
    'b': (20, 60, 180, 255),
    'B': (110, 160, 240, 255),
    'y': (230, 180, 0, 255),
    'Y': (255, 230, 90, 255),
    'o': (230, 120, 0, 255),
    'n': (120, 80, 30, 255),
}

CONNECT = """
................
..........bb....
.........b..b...
........b.bb.b..
.......b.b..b.b.
...........kk...
..........kk....
.........kk.....
....kk..kk......
...kggkkk.......
..kggggk........
.kgggggk........
.kggggk.........
..kggk..........
...kk...........
................
"""

DISCONNECT = """
................
..kk............
.kggk...........
kggggk..........
kgggggk.....r...
.kgggggk...rrr..
..kggggk..rrr...
...kgggk.rrr....
....kkkkrrr.....
.......rrrkk....
......rrrggk....
.....rrrggggk...
......kgggggk...
.......kggggk...
........kkkk....
................
"""

TRACKING = """
................
.......rr.......
......rRRr......
.....rRRRRr.....
....rRRRRRRr....
.......rr.......
.......rr.......
......ggg.......
.....gg.........
....gg..........
....gg..........
.....gg.........
......ggg.......
........gg......
.......GGGG.....
.......GGGG.....
"""

EXIT = """
................
..kkkkkkkk......
..kwwwwwwk......
..kwwwwwwk......
..kwwwwwwk...r..
..kwwwwwwk...rr.
..kwwwwwwkrrrrrr
..kwwwwkwkrrrrrr
..kwwwwwwk...rr.
..kwwwwwwk...r..
..kwwwwwwk......
..kwwwwwwk......
..kwwwwwwk......
..kkkkkkkk......
................
................
"""

# Status: no GPS: a grey dish with a red bar across.
STATUS_NONE = """
................
.r...........r..
..r.........r...
...r..ggg..r....
....r.gggrr.....
...g.grrrg......
..gg..rrgg......
..gg.rr.gg......
..ggrr..gg......
...rr..gg.......
..rrgggg.r......
.r.....k..r.....
r......k...r....
......kkk...r...
.....kkkkk...r..
................
"""

def acquiring(bars):
    # A yellow dish with one, two or three signal arcs: the frames of the
    # search that turn in turn while the receiver looks for satellites.
    rows = [
        "................",
        "...........333..",
        "..........3.....",
        "..........3.22..",
        ".........3.2....",
        "..yyy....3.2.1..",
        ".yYYYy.....2.1..",
        ".yYYYYy......1..",
        ".yYYYYYy........",
        "..yYYYYYy.......",
        "...yYYYYy.......",
        "....yyyy........",
        "......k.........",
        ".....kkk........",
        "....kkkkk.......",
        "................",
    ]
    out = []
    for row in rows:
        line = ""
        for ch in row:
            if ch in "123":
                line += "o" if int(ch) <= bars else "."
            else:
                line += ch
        out.append(line)
    return "\n".join(out)

FIX_2D = """
................
................
.bbbbbbbbbbbbbb.
.bBBBBBBBBBBBBb.
.bBwwwwBBwwwBBb.
.bBBBBwBBwBBwBb.
.bBBBBwBBwBBwBb.
.bBwwwwBBwBBwBb.
.bBwBBBBBwBBwBb.
.bBwBBBBBwBBwBb.
.bBwwwwBBwwwBBb.
.bBBBBBBBBBBBBb.
.bbbbbbbbbbbbbb.
................
................
................
"""

FIX_3D = """
................
................
.GGGGGGGGGGGGGG.
.GLLLLLLLLLLLLG.
.GLwwwwLLwwwLLG.
.GLLLLwLLwLLwLG.
.GLLLLwLLwLLwLG.
.GLLwwwLLwLLwLG.
.GLLLLwLLwLLwLG.
.GLLLLwLLwLLwLG.
.GLwwwwLLwwwLLG.
.GLLLLLLLLLLLLG.
.GGGGGGGGGGGGGG.
................
................
................
"""

ICON = """
                
   kkkkkkkkkk   
  kwwwwgwwwwwk  
  kwwwwgwwrrwk  
  kggggggrRRrk  
  kwwwwgwrRRrk  
  kwwwwgwwrrwk  
  kwwwwgwwwrwk  
  kggggggggrgk  
  kwwwwgwwwwwk  
  kwwwwgwwwwwk  
  kwbbbbbbbbwk  
  kwwwwgwwwwwk  
   kkkkkkkkkk   
                
                
"""


def picture(text):
    rows = [r for r in text.split("\n") if r != ""]
    assert len(rows) == 16, len(rows)
    for r in rows:
        assert len(r) == 16, repr(r)
    return rows


def strip(pictures):
    rows = []
    for y in range(16):
        rows.append("".join(p[y] for p in pictures))
    return rows


def write_png(path, rows, scale=1):
    width = len(rows[0]) * scale
    height = len(rows) * scale
    raw = bytearray()
    for row in rows:
        line = bytearray([0])
        for ch in row:
            line += bytes(PALETTE[ch]) * scale
        for _ in range(scale):
            raw += line
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    off = [picture(CONNECT), picture(TRACKING), picture(EXIT)]
    on = [picture(DISCONNECT), picture(TRACKING), picture(EXIT), picture(STATUS_NONE),
          picture(acquiring(1)), picture(acquiring(2)), picture(acquiring(3)),
          picture(FIX_2D), picture(FIX_3D)]
    write_png("bitmaps/108-toolbar-off.png", strip(off))
    write_png("bitmaps/112-toolbar-on.png", strip(on))
    write_png("icons/101-qarnhh.png", picture(ICON), scale=2)
    # The status images one by one, by the status button's command (the
    # GPS dialogs draw the button's bitmap at their top right), on the
    # dialogs' white.
    for name, pic in (("118-status-none", STATUS_NONE), ("145-status-acquiring-a", acquiring(1)),
                      ("146-status-acquiring-c", acquiring(2)), ("144-status-acquiring-b", acquiring(3)),
                      ("148-status-2d", FIX_2D), ("147-status-3d", FIX_3D)):
        write_png("bitmaps/%s.png" % name, [r.replace(".", "w").replace(" ", "w") for r in picture(pic)])
