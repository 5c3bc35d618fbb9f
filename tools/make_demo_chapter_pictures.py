#!/usr/bin/env python3
"""Draws the demo's chapter menu (the system menu of definition 31): its rule picture
(demo/pictures/data07/1.png, rings from the middle), its parts sheet (data01 picture 54:
the chapter plates with their lit looks, the save, load, option and title buttons, the
panel with its two fixed areas and their lit looks) and its roll pictures (pictures 55
and 56: a band for each chapter, in the rows the menu takes them from).

Run from the repository root: python3 tools/make_demo_chapter_pictures.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_glyphs import draw_text  # noqa: E402
from make_demo_pictures import W, H, write_png  # noqa: E402

CLEAR = bytes(4)

# The chapter plates (0, 48 k), 240 x 48, lit at x 240.
CHAPTERS = [((70, 130, 210), "第一章"), ((80, 170, 120), "第二章"), ((190, 90, 150), "秘密の道")]
# The save, load, option and title buttons (0, 200 + 40 k), 144 x 40, lit at x 144.
BUTTONS = [((90, 200, 120), "セーブ"), ((90, 160, 220), "ロード"), ((200, 170, 80), "設定"), ((210, 110, 90), "タイトル")]
# The panel (456, 189), 568 x 210, shown at (225, 540); its sub-menu area at (505, 27) and
# memory area at (445, 102) of the panel, lit at (742, 40) and (638, 32) of the sheet.
PANEL = (456, 189, 568, 210)


def fill(rows, x, y, w, h, rgba):
    for j in range(y, y + h):
        rows[j][len(rgba) * x:len(rgba) * (x + w)] = bytes(rgba) * w


def rule_picture():
    """Grey rings: dark in the middle, light at the corners, so the menu opens from the middle."""
    far = ((W / 2) ** 2 + (H / 2) ** 2) ** 0.5
    rows = []
    for y in range(H):
        row = bytearray(3 * W)
        for x in range(W):
            v = min(255, int(255 * ((x - W / 2) ** 2 + (y - H / 2) ** 2) ** 0.5 / far))
            row[3 * x:3 * x + 3] = bytes((v, v, v))
        rows.append(bytes(row))
    return rows


def plate(rows, y, w, h, colour, label, look):
    """A plate of w x h at (0, y) and its lit look at (w, y): a dark rim, the colour inset,
    the label; look = (inset, lit inset, label x, label drop, size, lit label colour)."""
    (r, g, b) = colour
    inset, lit_inset, tx, dy, size, lit_text = look
    fill(rows, 0, y, w, h, (r // 2, g // 2, b // 2, 255))
    fill(rows, inset, y + inset, w - 2 * inset, h - 2 * inset, (r, g, b, 255))
    draw_text(rows, tx, y + dy, label, size, (255, 255, 255, 255))
    fill(rows, w, y, w, h, (255, 255, 255, 255))
    fill(rows, w + lit_inset, y + lit_inset, w - 2 * lit_inset, h - 2 * lit_inset, (r, g, b, 255))
    draw_text(rows, w + tx, y + dy, label, size, lit_text)


def parts_sheet():
    rows = [bytearray(CLEAR * W) for _ in range(H)]
    for k, (colour, label) in enumerate(CHAPTERS):
        plate(rows, 48 * k, 240, 48, colour, label, (4, 6, 20, 10, 26, (255, 255, 230, 255)))
    for k, (colour, label) in enumerate(BUTTONS):
        plate(rows, 200 + 40 * k, 144, 40, colour, label, (3, 4, 14, 8, 22, (40, 40, 40, 255)))
    px, py, pw, ph = PANEL
    fill(rows, px, py, pw, ph, (60, 60, 100, 255))
    fill(rows, px + 4, py + 4, pw - 8, ph - 8, (30, 30, 60, 230))
    draw_text(rows, px + 24, py + 20, "章をえらぶ", 30, (240, 235, 250, 255))
    draw_text(rows, px + 24, py + 70, "見たい章に触れると、その章の話が出ます。", 18, (200, 200, 230, 255))
    fill(rows, px + 505, py + 27, 40, 40, (120, 120, 170, 255))
    fill(rows, px + 445, py + 102, 96, 32, (150, 110, 170, 255))
    draw_text(rows, px + 458, py + 106, "思い出", 20, (255, 255, 255, 255))
    fill(rows, 742, 40, 40, 40, (230, 230, 255, 255))
    fill(rows, 638, 32, 96, 32, (240, 200, 250, 255))
    draw_text(rows, 651, 36, "思い出", 20, (60, 30, 80, 255))
    return [bytes(r) for r in rows]


def roll_picture(bands):
    """Bands of 277 rows at 107 (the first strip) and 491 (the second), each with its text."""
    rows = [bytearray(CLEAR * W) for _ in range(H)]
    for top, ((r, g, b), title, text) in zip((107, 491), bands):
        fill(rows, 0, top, W, 277, (r // 3, g // 3, b // 3, 235))
        fill(rows, 0, top, W, 6, (r, g, b, 255))
        draw_text(rows, 240, top + 50, title, 36, (255, 255, 255, 255))
        draw_text(rows, 240, top + 120, text, 22, (230, 230, 240, 255))
    return [bytes(r) for r in rows]


def main():
    root = os.path.join("demo", "pictures")
    write_png(os.path.join(root, "data07", "1.png"), W, H, rule_picture(), False)
    write_png(os.path.join(root, "data01", "0054.png"), W, H, parts_sheet(), True)
    write_png(os.path.join(root, "data01", "0055.png"), W, H, roll_picture([
        (CHAPTERS[0][0], "第一章", "昼の街から、二人の話がはじまる。"),
        (CHAPTERS[1][0], "第二章", "夜の街に、明かりがともる。")]), True)
    write_png(os.path.join(root, "data01", "0056.png"), W, H, roll_picture([
        (CHAPTERS[2][0], "秘密の道", "四つ目の答えが開いた、もう一つの道。")]), True)


if __name__ == "__main__":
    main()
