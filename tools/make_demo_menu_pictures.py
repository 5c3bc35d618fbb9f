#!/usr/bin/env python3
"""Draws the demo's menu sheet (demo/pictures/data01/0045.png): the title menu's four
buttons and the extras, gallery, chart and chapter buttons with their lit looks, the hover
animation, the entering title plate, the title animation's sparkle, the in-story menu's two
buttons and the slot list's digits.

Run from the repository root: python3 tools/make_demo_menu_pictures.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_demo_pictures import W, H, write_png  # noqa: E402

CLEAR = bytes(4)


def fill(rows, x, y, w, h, rgba):
    for j in range(y, y + h):
        rows[j][4 * x:4 * (x + w)] = bytes(rgba) * w


# Title buttons: start, load, options, quit; plain at (0, 40k), lit at (160, 40k).
BUTTONS = [(200, 60, 60), (60, 160, 200), (60, 200, 90), (200, 180, 60)]
# The extras room's, the gallery's, the chart's and the chapter menu's buttons: plain at
# (0, 160), (0, 240), (0, 560) and (0, 600), lit beside.
EXTRA_BUTTONS = [(160, (150, 90, 200)), (240, (90, 190, 190)), (560, (220, 120, 90)), (600, (120, 200, 110))]


def menu_sheet():
    rows = [bytearray(CLEAR * W) for _ in range(H)]
    for k, (r, g, b) in enumerate(BUTTONS):
        y = 40 * k
        fill(rows, 0, y, 160, 40, (r // 2, g // 2, b // 2, 255))
        fill(rows, 4, y + 4, 152, 32, (r, g, b, 255))
        fill(rows, 160, y, 160, 40, (255, 255, 255, 255))
        fill(rows, 164, y + 4, 152, 32, (r, g, b, 255))
    for y, (r, g, b) in EXTRA_BUTTONS:
        fill(rows, 0, y, 160, 40, (r // 2, g // 2, b // 2, 255))
        fill(rows, 4, y + 4, 152, 32, (r, g, b, 255))
        fill(rows, 160, y, 160, 40, (255, 255, 255, 255))
        fill(rows, 164, y + 4, 152, 32, (r, g, b, 255))
    # The hover animation: four 32 x 32 frames at (32 f, 200), a bar that grows.
    for f in range(4):
        fill(rows, 32 * f, 200, 32, 32, (20, 20, 40, 255))
        fill(rows, 32 * f, 200 + 24 - 6 * f, 32, 8 + 6 * f, (240, 240, 120, 255))
    # The title plate (0, 300), 256 x 64.
    fill(rows, 0, 300, 256, 64, (240, 220, 250, 255))
    fill(rows, 8, 308, 240, 48, (120, 60, 160, 255))
    # The sparkle: two 16 x 16 looks at (0, 400) and (16, 400).
    fill(rows, 0, 400, 16, 16, (255, 255, 200, 255))
    fill(rows, 16, 400, 16, 16, (255, 160, 40, 255))
    # The in-story menu: "go on" at (0, 480) and "the secret way" at (0, 520), lit at x 160.
    for k, (r, g, b) in enumerate([(90, 120, 220), (220, 90, 160)]):
        y = 480 + 40 * k
        fill(rows, 0, y, 160, 40, (r, g, b, 255))
        fill(rows, 160, y, 160, 40, (255, 255, 255, 255))
    # The slot list's digits at 1024 wide: 24 x 25 cells at (784 + 24 d, H - 25), one
    # colour each.
    for d in range(10):
        fill(rows, 784 + 24 * d, H - 25, 24, 25, (20 + 20 * d, 200, 235 - 20 * d, 255))
    return [bytes(r) for r in rows]


def main():
    root = os.path.join("demo", "pictures", "data01")
    write_png(os.path.join(root, "0045.png"), W, H, menu_sheet(), True)


if __name__ == "__main__":
    main()
