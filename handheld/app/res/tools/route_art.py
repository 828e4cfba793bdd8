#!/usr/bin/env python3
"""Draws the route buttons of the map view (24x24: 222 road route, 227 direct
route, 165 and 228 the same places outside the route modes) and the Create
Route dialog's list buttons (16x16: 178 Del, 179 Dn, 180 Up, and 181-183 the
same pressed) from the character pictures below, one character a pixel
looked up in PALETTE. Run it from handheld/app/res."""
from pngart import COLOURS, lines, write_png

# White ground, a deeper yellow and a green of their own.
PALETTE = dict(COLOURS, **{'.': (255, 255, 255)}, y=(240, 200, 0), G=(40, 150, 40))


def grey(rows):
    return [''.join('.' if c == '.' else ('g' if c == 'k' else 'l') for c in r) for r in rows]


# A road between two verges with a dashed yellow middle line, in a frame.
ROAD = lines("""
kkkkkkkkkkkkkkkkkkkkkkkk
k......................k
k.........gkkkg........k
k........gkkykkg.......k
k........gkkkkkg.......k
k.......gkkkykkkg......k
k.......gkkkkkkkg......k
k.......gkkkykkkg......k
k......gkkkkkkkkkg.....k
k......gkkkkykkkkg.....k
k......gkkkkkkkkkg.....k
k.....gkkkkkykkkkkg....k
k.....gkkkkkkkkkkkg....k
k.....gkkkkkykkkkkg....k
k....gkkkkkkkkkkkkkg...k
k....gkkkkkkykkkkkkg...k
k....gkkkkkkkkkkkkkg...k
k...gkkkkkkkkkkkkkkkg..k
k...gkkkkkkkykkkkkkkg..k
k...gkkkkkkkykkkkkkkg..k
k..gkkkkkkkkkkkkkkkkkg.k
k..gkkkkkkkkykkkkkkkkg.k
k......................k
kkkkkkkkkkkkkkkkkkkkkkkk
""")

# A finish flag on its pole: the direct route goes straight to it.
FLAG = lines("""
kkkkkkkkkkkkkkkkkkkkkkkk
k......................k
k.....kkkkkkkkkkkkk....k
k.....kkk...kkk...k....k
k.....kkk...kkk...k....k
k.....kkk...kkk...k....k
k.....k...kkk...kkk....k
k.....k...kkk...kkk....k
k.....k...kkk...kkk....k
k.....kkk...kkk...k....k
k.....kkk...kkk...k....k
k.....kkk...kkk...k....k
k.....kkkkkkkkkkkkk....k
k.....kk...............k
k.....kk...............k
k.....kk...............k
k.....kk...............k
k.....kk...............k
k.....kk...............k
k.....kk...............k
k....kkkk..............k
k...kkkkkk.............k
k......................k
kkkkkkkkkkkkkkkkkkkkkkkk
""")

# A bent arrow back: the undo, greyed where no route is being made.
UNDO = lines("""
kkkkkkkkkkkkkkkkkkkkkkkk
k......................k
k......................k
k......k...............k
k.....kk...............k
k....kkk...............k
k...kkkkkkkkkkkkk......k
k..kkkkkkkkkkkkkkkk....k
k...kkkkkkkkkkkkkkkk...k
k....kkk.........kkkk..k
k.....kk..........kkk..k
k......k...........kkk.k
k..................kkk.k
k..................kkk.k
k..................kkk.k
k.................kkkk.k
k................kkkk..k
k...........kkkkkkkk...k
k...........kkkkkkk....k
k...........kkkkk......k
k......................k
k......................k
k......................k
kkkkkkkkkkkkkkkkkkkkkkkk
""")

DEL = lines("""
kkkkkkkkkkkkkkkk
k..............k
k..............k
k...rr....rr...k
k....rr..rr....k
k.....rrrr.....k
k......rr......k
k.....rrrr.....k
k....rr..rr....k
k...rr....rr...k
k..............k
k..............k
k..............k
k..............k
k..............k
kkkkkkkkkkkkkkkk
""")

UP = lines("""
kkkkkkkkkkkkkkkk
k..............k
k..............k
k......bb......k
k.....bbbb.....k
k....bbbbbb....k
k...bbbbbbbb...k
k..bbbbbbbbbb..k
k......bb......k
k......bb......k
k......bb......k
k......bb......k
k......bb......k
k..............k
k..............k
kkkkkkkkkkkkkkkk
""")

DOWN = list(reversed(UP))


def pressed(rows):
    """The pressed look: the face dark, the picture light."""
    out = []
    for r in rows:
        out.append(''.join({'.': 'g', 'k': 'k'}.get(c, 'y') for c in r))
    return out


def main():
    write_png('bitmaps/222-road-route.png', ROAD, PALETTE)
    write_png('bitmaps/227-direct-route.png', FLAG, PALETTE)
    write_png('bitmaps/165-route-off.png', grey(ROAD), PALETTE)
    write_png('bitmaps/228-undo-off.png', grey(UNDO), PALETTE)
    write_png('bitmaps/178-del.png', DEL, PALETTE)
    write_png('bitmaps/179-down.png', DOWN, PALETTE)
    write_png('bitmaps/180-up.png', UP, PALETTE)
    write_png('bitmaps/181-del-pressed.png', pressed(DEL), PALETTE)
    write_png('bitmaps/182-down-pressed.png', pressed(DOWN), PALETTE)
    write_png('bitmaps/183-up-pressed.png', pressed(UP), PALETTE)


if __name__ == '__main__':
    main()
