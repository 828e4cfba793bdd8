#!/usr/bin/env python3
# Draws the Sun/Moon dialog's phase pictures (bitmaps 135-142), 32 x 32: the
# lit part of the disc pale yellow, the dark part grey, with a dark rim so
# that a new moon still shows, on a white ground. Run from the res folder.
import math

from pngart import write_pixels

SIZE = 32
GROUND = (255, 255, 255)
LIT = (250, 235, 140)
DARK = (70, 70, 80)
RIM = (30, 30, 40)

# id: (lit fraction, waxing)
PHASES = {
    135: (1.0, True),     # full
    136: (0.75, False),   # waning gibbous
    137: (0.5, False),    # last quarter
    138: (0.25, False),   # waning crescent
    139: (0.0, True),     # new
    140: (0.25, True),    # waxing crescent
    141: (0.5, True),     # first quarter
    142: (0.75, True),    # waxing gibbous
}
NAMES = {135: 'full', 136: 'waning-gibbous', 137: 'last-quarter', 138: 'waning-crescent',
         139: 'new', 140: 'waxing-crescent', 141: 'first-quarter', 142: 'waxing-gibbous'}


def picture(lit, waxing):
    radius = SIZE / 2 - 1.5
    centre = (SIZE - 1) / 2
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            x, y = px - centre, py - centre
            d = math.hypot(x, y)
            if d > radius + 0.5:
                row.append(GROUND)
            elif d > radius - 0.7:
                row.append(RIM)
            else:
                # The terminator is an ellipse: lit beyond w (1 - 2k) on the
                # lit side (right while waxing, as seen from the north).
                w = math.sqrt(max(0.0, radius * radius - y * y))
                edge = w * (1 - 2 * lit)
                on = x > edge if waxing else -x > edge
                row.append(LIT if on else DARK)
        rows.append(row)
    return rows


for ident, (lit, waxing) in PHASES.items():
    write_pixels('bitmaps/%d-moon-%s.png' % (ident, NAMES[ident]), picture(lit, waxing))
