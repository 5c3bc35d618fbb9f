#!/usr/bin/env python3
"""Draws the demo's message-window pictures (demo/pictures/data01/0040-0044.png): the
window picture, the parts sheet with the page-wait icon and the choice pieces, the name
sheet, the telop's caption picture and the custom choice window's sheet.

Run from the repository root: python3 tools/make_demo_window_pictures.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_demo_pictures import W, H, name_plate, write_png  # noqa: E402

CLEAR = bytes(4)


def window_picture():
    # A translucent band with a light rim at x 32..991, y 560..755.
    rows = []
    for y in range(H):
        row = bytearray(CLEAR * W)
        if 560 <= y < 756:
            rim = y < 563 or y >= 753
            row[4 * 32:4 * 992] = bytes((150, 170, 230, 230) if rim else (16, 24, 64, 190)) * 960
            row[4 * 32:4 * 35] = bytes((150, 170, 230, 230)) * 3
            row[4 * 989:4 * 992] = bytes((150, 170, 230, 230)) * 3
        rows.append(bytes(row))
    return rows


def parts_sheet():
    # The page-wait icon at (0, 300): four 32 x 32 frames of a down-pointing triangle that
    # brightens frame by frame.
    rows = [bytearray(CLEAR * W) for _ in range(H)]
    for f in range(4):
        level = 140 + 35 * f
        for j in range(16):
            y = 300 + 8 + j
            half = 12 - (12 * j) // 16
            x0 = 32 * f + 16 - half
            rows[y][4 * x0:4 * (x0 + 2 * half)] = bytes((255, level, 120, 255)) * (2 * half)
    choice_pieces(rows)
    bar_buttons(rows)
    return [bytes(r) for r in rows]


def fill(rows, x, y, w, h, rgba):
    for j in range(y, y + h):
        rows[j][4 * x:4 * (x + w)] = bytes(rgba) * w


def choice_pieces(rows):
    # Choice buttons at x 76..849: the plain look at row 48, the already-chosen look at 96,
    # each with a light rim; the button text colour run at (W - 32, 127).
    for y0, body in ((48, (30, 50, 110, 220)), (96, (70, 60, 90, 220))):
        fill(rows, 76, y0, 774, 48, (200, 210, 250, 240))
        fill(rows, 78, y0 + 2, 770, 44, body)
    fill(rows, W - 32, 127, 32, 1, (255, 255, 255, 255))
    # The countdown bar (0, 340) and its frame (0, 372), 800 x 32; the strip at (643, 308);
    # the marks (400, 300); the timed-choice marker's frames (96 + 24f, 350).
    fill(rows, 0, 340, 800, 32, (60, 200, 120, 200))
    fill(rows, 0, 372, 800, 32, (250, 250, 250, 160))
    fill(rows, 4, 376, 792, 24, (0, 0, 0, 0))
    fill(rows, 643, 308, 112, 32, (250, 220, 90, 230))
    fill(rows, 400, 300, 16, 20, (250, 90, 90, 255))
    for f in range(10):
        fill(rows, 96 + 24 * f + 4, 354, 16, 16, (255, 200 - 15 * f, 60, 255))


def bar_buttons(rows):
    # The bar's QSAVE, QLOAD and EXIT buttons, 64 x 20 each at (0, 420), (64, 420) and
    # (128, 420), and their lit looks 24 rows below.
    from make_demo_confirm_sheet import GLYPHS
    for i, label in enumerate(("QSAVE", "QLOAD", "EXIT")):
        for y0, body in ((420, (40, 60, 130, 230)), (444, (220, 150, 60, 240))):
            x0 = 64 * i
            fill(rows, x0, y0, 64, 20, (200, 210, 250, 240))
            fill(rows, x0 + 1, y0 + 1, 62, 18, body)
            x = x0 + 32 - len(label) * 6
            for ch in label:
                for r, bits in enumerate(GLYPHS[ch]):
                    for c, bit in enumerate(bits):
                        if bit == "1":
                            fill(rows, x + 2 * c, y0 + 3 + 2 * r, 2, 2, (255, 255, 255, 255))
                x += 12


def caption_picture():
    # A dark band across the middle of the screen for the telop.
    rows = [bytearray(CLEAR * W) for _ in range(H)]
    fill(rows, 0, 300, W, 168, (10, 10, 30, 220))
    return [bytes(r) for r in rows]


def name_sheet():
    # 800 x 600: the plate (256 x 32) at the top left, name 1 below it at row 32.
    w, h = 800, 600
    rows = [bytearray(CLEAR * w) for _ in range(h)]
    for y in range(32):
        rows[y][0:4 * 256] = bytes((40, 60, 140, 220)) * 256
    # Name 1: the first speaker's name.
    for y, line in enumerate(name_plate("花子", (255, 240, 200, 255))):
        rows[32 + y][0:len(line)] = line
    return w, h, [bytes(r) for r in rows]


def choice_window_sheet():
    # 800 x 600: three looks of a 360 x 64 choice window, each with a light rim: the plain
    # look at (0, 0), the hover look at (0, 100) and the already-read look at (0, 200).
    w, h = 800, 600
    rows = [bytearray(CLEAR * w) for _ in range(h)]
    for y0, body in ((0, (40, 80, 160, 230)), (100, (230, 160, 40, 230)), (200, (90, 90, 100, 230))):
        fill(rows, 0, y0, 360, 64, (240, 240, 250, 255))
        fill(rows, 4, y0 + 4, 352, 56, body)
    return w, h, [bytes(r) for r in rows]


def main():
    root = os.path.join("demo", "pictures", "data01")
    write_png(os.path.join(root, "0040.png"), W, H, window_picture(), True)
    write_png(os.path.join(root, "0041.png"), W, H, parts_sheet(), True)
    w, h, rows = name_sheet()
    write_png(os.path.join(root, "0042.png"), w, h, rows, True)
    write_png(os.path.join(root, "0043.png"), W, H, caption_picture(), True)
    w, h, rows = choice_window_sheet()
    write_png(os.path.join(root, "0044.png"), w, h, rows, True)


if __name__ == "__main__":
    main()
