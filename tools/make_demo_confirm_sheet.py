#!/usr/bin/env python3
"""Draws the demo's confirmation-box sheet (demo/pictures/data00/0029.png, 1024 x 768).

The 1024-wide layout: the panel is sheet rows 0-122 (pasted at screen rows 322-444, so its
Yes and No buttons lie at x 299-459 and 566-726, rows 68-98 of the panel); question row k
(the box kind mod 10) is 360 x 30 at (0, 123 + 30 k), pasted at screen (332, 338); the lit
Yes and No cells are 160 x 30 at (0, 123) and (160, 123).

Run from the repository root: python3 tools/make_demo_confirm_sheet.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_demo_pictures import W, H, write_png  # noqa: E402

# A 5 x 7 pixel font for the few letters the sheet needs.
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "?": ["01110", "10001", "00001", "00110", "00100", "00000", "00100"],
    " ": ["00000"] * 7,
}
SCALE = 3

PANEL = (40, 30, 70)
RIM = (200, 190, 240)
BUTTON = (70, 60, 120)
LIT = (220, 150, 60)
INK = (255, 255, 255)


def fill(pixels, x0, y0, x1, y1, colour):
    for y in range(max(y0, 0), min(y1, H)):
        for x in range(max(x0, 0), min(x1, W)):
            pixels[y][x] = colour


def text(pixels, x, y, s, colour=INK):
    for ch in s:
        for r, bits in enumerate(GLYPHS[ch]):
            for c, bit in enumerate(bits):
                if bit == "1":
                    fill(pixels, x + c * SCALE, y + r * SCALE, x + (c + 1) * SCALE, y + (r + 1) * SCALE, colour)
        x += 6 * SCALE


def button(pixels, x, y, label, colour):
    fill(pixels, x, y, x + 160, y + 30, colour)
    fill(pixels, x, y, x + 160, y + 2, RIM)
    fill(pixels, x, y + 28, x + 160, y + 30, RIM)
    text(pixels, x + 80 - len(label) * 3 * SCALE, y + 5, label)


def main():
    pixels = [[(0, 0, 0)] * W for _ in range(H)]
    # The panel band with its two buttons.
    fill(pixels, 0, 0, W, 123, PANEL)
    fill(pixels, 0, 0, W, 3, RIM)
    fill(pixels, 0, 120, W, 123, RIM)
    button(pixels, 299, 68, "YES", BUTTON)
    button(pixels, 566, 68, "NO", BUTTON)
    # Row 0: the lit cells.
    button(pixels, 0, 123, "YES", LIT)
    button(pixels, 160, 123, "NO", LIT)
    # Question rows 1 to 9 (kind mod 10).
    questions = {1: "TITLE?", 2: "QUIT?", 3: "SAVE?", 4: "LOAD?", 5: "TITLE?", 6: "RETRY?", 7: "TITLE?"}
    for row, q in questions.items():
        y = 123 + 30 * row
        fill(pixels, 0, y, 360, y + 30, PANEL)
        text(pixels, 180 - len(q) * 3 * SCALE, y + 5, q)
    rows = [bytes(v for p in row for v in p) for row in pixels]
    write_png(os.path.join("demo", "pictures", "data00", "0029.png"), W, H, rows, False)


if __name__ == "__main__":
    main()
