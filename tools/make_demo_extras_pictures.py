#!/usr/bin/env python3
"""Draws the demo's extras sheet (demo/pictures/data01/0050.png): the sound room's
buttons (plain at x 0, lit at x 160, 40 rows apart), its playing mark, the chapter
select's chapter plates and lit looks and its save, load and exit buttons.

Run from the repository root: python3 tools/make_demo_extras_pictures.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_demo_pictures import W, H, write_png  # noqa: E402

CLEAR = bytes(4)


def fill(rows, x, y, w, h, rgba):
    for j in range(y, y + h):
        rows[j][4 * x:4 * (x + w)] = bytes(rgba) * w


# The sound room: track 1, 2, 3, the next page, the way back, the replay, the page before.
ROOM = [(70, 110, 200), (70, 160, 200), (70, 200, 170), (200, 150, 60), (160, 160, 160), (200, 70, 110),
        (200, 150, 60)]


def extras_sheet():
    rows = [bytearray(CLEAR * W) for _ in range(H)]
    for k, (r, g, b) in enumerate(ROOM):
        y = 40 * k
        fill(rows, 0, y, 160, 40, (r // 2, g // 2, b // 2, 255))
        fill(rows, 4, y + 4, 152, 32, (r, g, b, 255))
        fill(rows, 160, y, 160, 40, (255, 255, 255, 255))
        fill(rows, 164, y + 4, 152, 32, (r, g, b, 255))
    # The playing mark (0, 300), 24 x 24.
    fill(rows, 0, 300, 24, 24, (250, 230, 60, 255))
    # The chapter plates (320, 0) and (320, 48), 240 x 48; their lit looks at x 560.
    for k, (r, g, b) in enumerate([(60, 120, 200), (200, 90, 140)]):
        y = 48 * k
        fill(rows, 320, y, 240, 48, (r, g, b, 255))
        fill(rows, 560, y, 240, 48, (255, 255, 255, 255))
        fill(rows, 564, y + 4, 232, 40, (r, g, b, 255))
    # The save, load and exit buttons' lit looks (320, 120 + 40 k), 96 x 32.
    for k, (r, g, b) in enumerate([(90, 200, 120), (90, 160, 220), (220, 120, 90)]):
        fill(rows, 320, 120 + 40 * k, 96, 32, (r, g, b, 255))
    return [bytes(r) for r in rows]


def main():
    root = os.path.join("demo", "pictures", "data01")
    write_png(os.path.join(root, "0050.png"), W, H, extras_sheet(), True)


if __name__ == "__main__":
    main()
