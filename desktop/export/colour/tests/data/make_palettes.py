#!/usr/bin/python3
# Writes palettes.txt, the expected colour cube and handheld palette, once:
#   /usr/bin/python3 make_palettes.py > palettes.txt
# The cube walks red slowest and blue fastest in steps of 51. The handheld
# palette runs from white: green steps fastest, then blue within a half,
# then red, the two halves of 108 entries taking blue's high or low three
# steps; ten greys follow.
steps = [0, 51, 102, 153, 204, 255]
print("# Expected palettes (kind index red green blue), by make_palettes.py:")
print("#   /usr/bin/python3 make_palettes.py > palettes.txt")
i = 0
for r in steps:
    for g in steps:
        for b in steps:
            print("cube %d %d %d %d" % (i, r, g, b))
            i += 1
i = 0
for half in range(2):
    for red in range(6):
        for blue in range(3):
            for green in range(6):
                if i < 215:
                    print("handheld %d %d %d %d" % (i, 255 - 51 * red, 255 - 51 * green, 255 - 51 * (3 * half + blue)))
                i += 1
for k in range(10):
    g = k * 255 // 10
    print("handheld %d %d %d %d" % (215 + k, g, g, g))
