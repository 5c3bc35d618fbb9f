#!/usr/bin/env python3
"""Draws the demo's option and backlog pictures (demo/pictures/data01/0046-0048.png): the
option screen's panel, its parts sheet (switch, notch, choice, knob, sample frame and
button looks) and the backlog's veil.

Run from the repository root: python3 tools/make_demo_option_pictures.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_demo_pictures import W, H, write_png  # noqa: E402

CLEAR = bytes(4)


def fill(rows, x, y, w, h, rgba):
    for j in range(y, y + h):
        rows[j][4 * x:4 * (x + w)] = bytes(rgba) * w


def frame(rows, x, y, w, h, rgba):
    fill(rows, x, y, w, 2, rgba)
    fill(rows, x, y + h - 2, w, 2, rgba)
    fill(rows, x, y, 2, h, rgba)
    fill(rows, x + w - 2, y, 2, h, rgba)


def panel():
    # A dark veil over the game screen with the tracks of the sliders and the rows.
    rows = [bytearray(bytes((20, 24, 48, 200)) * W) for _ in range(H)]
    for y in (100, 150):
        fill(rows, 200, y + 10, 16 * 21, 4, (90, 100, 140, 255))
    for k in range(4):
        fill(rows, 200, 440 + 30 * k, 264, 2, (90, 100, 140, 255))
    return [bytes(r) for r in rows]


def parts():
    rows = [bytearray(CLEAR * W) for _ in range(H)]
    fill(rows, 0, 0, 60, 24, (90, 220, 120, 255))     # a switch on
    fill(rows, 0, 30, 60, 24, (200, 230, 255, 160))   # a switch hovered
    fill(rows, 100, 0, 14, 24, (250, 210, 80, 255))   # a filled notch
    fill(rows, 0, 60, 60, 24, (90, 140, 250, 255))    # a choice taken
    fill(rows, 0, 90, 60, 24, (180, 200, 255, 160))   # a choice hovered
    fill(rows, 200, 0, 16, 20, (250, 250, 250, 255))  # a colour knob
    frame(rows, 300, 0, 200, 100, (250, 250, 250, 255))  # the window sample's frame
    fill(rows, 0, 120, 100, 30, (90, 220, 120, 255))  # display and backlog buttons on
    fill(rows, 0, 200, 110, 40, (200, 230, 255, 160))  # a button hovered
    fill(rows, 0, 280, 110, 40, (230, 120, 90, 255))  # the return button hovered
    return [bytes(r) for r in rows]


def veil():
    # The backlog's darkening veil and the rims of its rows.
    rows = [bytearray(bytes((10, 10, 30, 170)) * W) for _ in range(H)]
    for i in range(5):
        fill(rows, 120, 560 - 150 * i, 720, 2, (150, 170, 230, 230))
    return [bytes(r) for r in rows]


def main():
    root = os.path.join("demo", "pictures", "data01")
    write_png(os.path.join(root, "0046.png"), W, H, panel(), True)
    write_png(os.path.join(root, "0047.png"), W, H, parts(), True)
    write_png(os.path.join(root, "0048.png"), W, H, veil(), True)


if __name__ == "__main__":
    main()
