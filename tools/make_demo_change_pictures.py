#!/usr/bin/env python3
"""Draws the demo's change-menu sheet (demo/pictures/data01/0049.png, 1024 x 768 RGBA):
the toggle button at (0, 0) and the three radio buttons at (96, 0), (192, 0), (288, 0),
each 96 x 40, its look while its flag is set 40 rows below.

Run from the repository root: python3 tools/make_demo_change_pictures.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_demo_pictures import W, H, write_png  # noqa: E402

BW, BH = 96, 40
# Fill colours (red, green, blue) of each button, clear and set.
LOOKS = [((70, 90, 150), (240, 170, 60)), ((60, 120, 90), (120, 230, 150)),
         ((120, 70, 110), (230, 130, 210)), ((110, 100, 60), (240, 220, 110))]


def main():
    px = [[(0, 0, 0, 0)] * W for _ in range(H)]
    for k, looks in enumerate(LOOKS):
        for s, fill in enumerate(looks):
            x0, y0 = k * BW, s * BH
            for y in range(BH):
                for x in range(BW):
                    edge = x < 3 or y < 3 or x >= BW - 3 or y >= BH - 3
                    inner = 4 <= x < BW - 4 and 4 <= y < BH - 4
                    if not (edge or inner):
                        continue
                    # A bar a button: the toggle's across, the radio buttons' 1, 2 and 3 bars.
                    bars = 1 if k == 0 else k
                    mark = any(abs(x - BW * (b + 1) // (bars + 1)) < 3 for b in range(bars)) and 10 <= y < BH - 10
                    c = (250, 250, 250) if edge or mark else fill
                    px[y0 + y][x0 + x] = c + (230 if edge or mark else 200,)
    rows = [bytes(v for p in row for v in p) for row in px]
    write_png(os.path.join("demo", "pictures", "data01", "0049.png"), W, H, rows, True)


if __name__ == "__main__":
    main()
