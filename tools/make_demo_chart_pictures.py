#!/usr/bin/env python3
"""Draws the demo's flow chart (definition 30): its background (demo/pictures/data00/0030.png,
the exit and the preview frame drawn in), the scene sheet (data01 picture 51, each scene at
its place on the screen), the parts sheet (picture 52: the marker, the lit look, the lit
exit, the routes and the digits) and the previews (picture 53, the scenes a quarter size).

Run from the repository root: python3 tools/make_demo_chart_pictures.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_glyphs import draw_text  # noqa: E402
from make_demo_pictures import W, H, day_scene, lerp, night_scene, title_scene, write_png  # noqa: E402

CLEAR = bytes(4)

# The scenes: (x, y) of the 64 x 48 look, its colour and its label.
SCENES = [((120, 300), (90, 150, 220), "序"), ((280, 300), (90, 190, 140), "一"), ((440, 300), (200, 120, 170), "二"),
          ((600, 220), (220, 170, 70), "三"), ((600, 380), (160, 110, 220), "四")]
ROUTE = (150, 180, 240, 255)
EXIT = (880, 700, 112, 40)
PREVIEW = (550, 450, 256, 192)


def fill(rows, x, y, w, h, rgba):
    for j in range(y, y + h):
        rows[j][len(rgba) * x:len(rgba) * (x + w)] = bytes(rgba) * w


def ring(rows, x, y, w, h, t, rgba):
    fill(rows, x, y, w, t, rgba)
    fill(rows, x, y + h - t, w, t, rgba)
    fill(rows, x, y, t, h, rgba)
    fill(rows, x + w - t, y, t, h, rgba)


def background():
    rows = [bytearray(lerp((20, 24, 60), (40, 30, 80), y / (H - 1)) * W) for y in range(H)]
    rgba = [bytearray(4 * W) for _ in range(H)]
    draw_text(rgba, 80, 80, "シーンチャート", 40, (240, 235, 250, 255))
    draw_text(rgba, 80, 606, "見たシーン", 24, (200, 200, 230, 255))
    # The exit button and the frame of the preview.
    x, y, w, h = EXIT
    fill(rgba, x, y, w, h, (110, 110, 130, 255))
    draw_text(rgba, x + 22, y + 6, "もどる", 24, (235, 235, 235, 255))
    px, py, pw, ph = PREVIEW
    ring(rgba, px - 4, py - 4, pw + 8, ph + 8, 3, (120, 120, 160, 255))
    for j in range(H):
        for i in range(W):
            a = rgba[j][4 * i + 3]
            if a:
                for k in range(3):
                    rows[j][3 * i + k] = (rgba[j][4 * i + k] * a + rows[j][3 * i + k] * (255 - a)) // 255
    return [bytes(r) for r in rows]


def scene_sheet():
    rows = [bytearray(CLEAR * W) for _ in range(H)]
    for (x, y), (r, g, b), label in SCENES:
        fill(rows, x, y, 64, 48, (r // 2, g // 2, b // 2, 255))
        fill(rows, x + 3, y + 3, 58, 42, (r, g, b, 255))
        draw_text(rows, x + 18, y + 8, label, 28, (255, 255, 255, 255))
    return [bytes(r) for r in rows]


def parts_sheet():
    rows = [bytearray(CLEAR * W) for _ in range(H)]
    # The marker (0, 0), and at (0, 100) its look on the first scene; the lit look (64, 0).
    ring(rows, 0, 0, 64, 48, 3, (250, 230, 60, 255))
    ring(rows, 0, 100, 64, 48, 3, (250, 140, 40, 255))
    ring(rows, 64, 0, 64, 48, 6, (255, 255, 255, 255))
    # The lit exit (200, 0).
    x, y, w, h = EXIT
    fill(rows, 200, 0, w, h + 1, (200, 200, 230, 255))
    draw_text(rows, 222, 6, "もどる", 24, (40, 40, 70, 255))
    # The routes: straight (0, 200), the fork up (0, 240) and down (100, 240), 96 x 89.
    fill(rows, 0, 200, 96, 9, ROUTE)
    fill(rows, 0, 320, 52, 9, ROUTE)
    fill(rows, 44, 240, 9, 89, ROUTE)
    fill(rows, 44, 240, 52, 9, ROUTE)
    fill(rows, 100, 240, 52, 9, ROUTE)
    fill(rows, 144, 240, 9, 89, ROUTE)
    fill(rows, 144, 320, 52, 9, ROUTE)
    # The digits: 32 x 40 cells at (32 d, 400), the figure in the cell's left 22 pixels.
    for d in range(10):
        draw_text(rows, 32 * d + 2, 402, str(d), 34, (250, 240, 160, 255))
    return [bytes(r) for r in rows]


def previews():
    """The scenes a quarter size at (256 k, 0) and (0, 192): day, night, dusk, day, night."""
    rows = [bytearray(CLEAR * W) for _ in range(H)]
    scenes = [day_scene(), night_scene(), title_scene()]
    for k, s in enumerate([0, 1, 2, 0, 1]):
        ox, oy = (256 * k, 0) if k < 4 else (0, 192)
        for y in range(192):
            src = scenes[s][4 * y]
            row = rows[oy + y]
            for x in range(256):
                i = 3 * 4 * x
                row[4 * (ox + x):4 * (ox + x) + 4] = bytes((src[i], src[i + 1], src[i + 2], 255))
    return [bytes(r) for r in rows]


def main():
    root = os.path.join("demo", "pictures")
    write_png(os.path.join(root, "data00", "0030.png"), W, H, background(), False)
    write_png(os.path.join(root, "data01", "0051.png"), W, H, scene_sheet(), True)
    write_png(os.path.join(root, "data01", "0052.png"), W, H, parts_sheet(), True)
    write_png(os.path.join(root, "data01", "0053.png"), W, H, previews(), True)


if __name__ == "__main__":
    main()
