#!/usr/bin/env python3
"""Draws the demo game's pictures (demo/pictures/...) and the frames of its picture-sequence
movie (demo/movies/jpeg/town.jpm/...): gradients and plain shapes.

Run from the repository root: python3 tools/make_demo_pictures.py
"""
import os
import struct
import zlib

from demo_glyphs import draw_text

W, H = 1024, 768


def write_png(path, width, height, rows, alpha):
    """rows: list of bytes objects (RGB or RGBA), top row first."""
    raw = bytearray()
    bpp = 4 if alpha else 3
    prev = bytes(width * bpp)
    for row in rows:
        # Filter "up" where it helps (rows that repeat), else "sub".
        if row == prev:
            raw.append(2)
            raw.extend(bytes(len(row)))
        else:
            raw.append(1)
            raw.extend(row[:bpp])
            raw.extend((row[i] - row[i - bpp]) & 0xFF for i in range(bpp, len(row)))
        prev = row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def lerp(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def day_scene():
    rows = []
    for y in range(H):
        sky = lerp((70, 130, 220), (250, 210, 170), y / (H - 1))
        row = bytearray(sky * W)
        # The sun: a disc at (760, 200), radius 70.
        dy = y - 200
        if abs(dy) < 70:
            half = int((70 * 70 - dy * dy) ** 0.5)
            row[3 * (760 - half):3 * (760 + half)] = bytes((255, 240, 190)) * (2 * half)
        # Two hills.
        for cx, top, colour in ((300, 520, (60, 140, 70)), (800, 580, (40, 110, 60))):
            if y >= top:
                half = min(int(((y - top) * 900) ** 0.5), W)
                a, b = max(0, cx - half), min(W, cx + half)
                row[3 * a:3 * b] = bytes(colour) * (b - a)
        rows.append(bytes(row))
    return rows


def night_scene():
    rows = []
    for y in range(H):
        base = lerp((10, 15, 40), (40, 30, 80), y / (H - 1))
        row = bytearray(base * W)
        # Windows of a town: a band of lit squares.
        if 560 <= y < 768:
            for x0 in range(40, W - 64, 96):
                row[3 * x0:3 * (x0 + 64)] = bytes((30, 30, 45)) * 64
                if (y - 560) % 48 < 20:
                    row[3 * (x0 + 12):3 * (x0 + 32)] = bytes((250, 220, 120)) * 20
        rows.append(bytes(row))
    assert all(len(r) == 3 * W for r in rows)
    return rows


def rule_picture():
    # A left-to-right grey ramp (transition rule).
    row = bytes(v for x in range(W) for v in (x * 255 // (W - 1),) * 3)
    return [row] * H


def title_scene():
    # The title: a dusk gradient, a pale plate with a bar across the middle, small stars.
    rows = []
    for y in range(H):
        row = bytearray(lerp((30, 20, 70), (200, 110, 120), y / (H - 1)) * W)
        if 300 <= y < 420:
            row[3 * 170:3 * (W - 170)] = bytes((245, 235, 220)) * (W - 340)
            if 350 <= y < 370:
                row[3 * 300:3 * (W - 300)] = bytes((120, 60, 90)) * (W - 600)
        if y % 97 == 40 and y < 280:
            for x in range(37 + (y * 13) % 64, W, 131):
                row[3 * x:3 * (x + 4)] = bytes((255, 255, 230)) * 4
        rows.append(bytes(row))
    return rows


def character():
    rows = []
    for y in range(H):
        row = bytearray(4 * W)
        # Head: a disc at (512, 260), radius 90; body: a trapezoid below it.
        dy = y - 260
        if abs(dy) < 90:
            half = int((90 * 90 - dy * dy) ** 0.5)
            row[4 * (512 - half):4 * (512 + half)] = bytes((250, 220, 200, 255)) * (2 * half)
        if 360 <= y < H:
            half = 110 + (y - 360) // 3
            row[4 * (512 - half):4 * (512 + half)] = bytes((200, 60, 90, 255)) * (2 * half)
        rows.append(bytes(row))
    return rows


def figure(head, body, cx=512, w=W, h=H, top=170):
    """A figure of `head` and `body` colours centred at cx on a transparent w x h picture."""
    rows = []
    for y in range(h):
        row = bytearray(4 * w)
        dy = y - (top + 90)
        if abs(dy) < 90:
            half = int((90 * 90 - dy * dy) ** 0.5)
            row[4 * (cx - half):4 * (cx + half)] = bytes(head + (255,)) * (2 * half)
        if top + 190 <= y < h:
            half = min(110 + (y - top - 190) // 3, cx, w - cx)
            row[4 * (cx - half):4 * (cx + half)] = bytes(body + (255,)) * (2 * half)
        rows.append(bytes(row))
    return rows


def face(colour, cx=512, cy=260, r=60, w=W, h=H):
    """A face disc with two eyes on a transparent picture."""
    rows = []
    for y in range(h):
        row = bytearray(4 * w)
        dy = y - cy
        if abs(dy) < r:
            half = int((r * r - dy * dy) ** 0.5)
            row[4 * (cx - half):4 * (cx + half)] = bytes(colour + (255,)) * (2 * half)
            if -22 <= dy < -10:
                for ex in (cx - 26, cx + 14):
                    row[4 * ex:4 * (ex + 12)] = bytes((30, 30, 40, 255)) * 12
        rows.append(bytes(row))
    return rows


def plate(w, h, colour, marks, mark=(255, 255, 255, 255)):
    """A name plate of w x h: a bar with `marks` blocks standing for the letters."""
    rows = []
    for y in range(h):
        row = bytearray(4 * w)
        if 2 <= y < h - 2:
            row[:] = bytes(colour) * w
            if marks and 8 <= y < h - 8:
                for k in range(marks):
                    x = 24 + 40 * k
                    row[4 * x:4 * (x + 24)] = bytes(mark) * 24
        rows.append(bytes(row))
    return rows


def name_plate(name, colour):
    """A speaker's name written in `colour` on a clear 256 x 32 plate."""
    rows = [bytearray(4 * 256) for _ in range(32)]
    draw_text(rows, 24, 4, name, 24, colour)
    return [bytes(r) for r in rows]


def characters():
    """The character pictures: plain slots and tracks (data01 1-3, 10-13), composite
    bodies and faces (data01 20-25), the base and face archive and the name archive."""
    root = os.path.join("demo", "pictures", "data01")
    pictures = {
        1: figure((250, 220, 200), (60, 120, 200)),
        2: figure((255, 190, 190), (60, 120, 200)),
        3: figure((230, 200, 170), (70, 160, 90)),
        10: figure((250, 225, 210), (200, 80, 120)),
        11: figure((250, 220, 200), (220, 180, 60)),
        12: figure((250, 220, 200), (240, 140, 40)),
        13: figure((250, 220, 200), (240, 80, 40)),
        20: figure((250, 220, 200), (90, 90, 200)),
        21: figure((240, 210, 190), (200, 60, 90)),
        22: figure((235, 205, 185), (60, 150, 110)),
        23: figure((240, 210, 190), (120, 60, 160)),
        24: face((250, 215, 195)),
        25: face((255, 180, 180)),
    }
    for n, rows in pictures.items():
        write_png(os.path.join(root, "%04d.png" % n), W, H, rows, True)
    rle = os.path.join("demo", "rle")
    write_png(os.path.join(rle, "chara.odn", "0.png"), 320, 480,
              figure((250, 220, 200), (150, 100, 60), cx=160, w=320, h=480, top=20), True)
    write_png(os.path.join(rle, "chara.odn", "1.png"), 96, 96,
              face((255, 200, 200), cx=48, cy=48, r=46, w=96, h=96), True)
    write_png(os.path.join(rle, "name.odn", "0.png"), 256, 32, plate(256, 32, (40, 40, 90, 160), 0), True)
    write_png(os.path.join(rle, "name.odn", "1.png"), 256, 32, name_plate("花子", (250, 150, 180, 255)), True)
    write_png(os.path.join(rle, "name.odn", "2.png"), 256, 32, name_plate("太郎", (150, 230, 160, 255)), True)


def button():
    w, h = 160, 48
    rows = []
    for y in range(h):
        row = bytearray(4 * w)
        inset = 0 if 6 <= y < h - 6 else 6 - min(y, h - 1 - y)
        colour = lerp((90, 120, 200), (40, 60, 140), y / (h - 1)) + (220,)
        row[4 * inset:4 * (w - inset)] = bytes(colour) * (w - 2 * inset)
        rows.append(bytes(row))
    return w, h, rows


def town_frame(moon_x):
    """The night town with the moon at moon_x and every third window lit by the frame."""
    rows = night_scene()
    lit = moon_x // 150 % 3
    for y in range(H):
        row = bytearray(rows[y])
        dy = y - 150
        if abs(dy) < 50:
            half = int((50 * 50 - dy * dy) ** 0.5)
            a, b = max(0, moon_x - half), min(W, moon_x + half)
            row[3 * a:3 * b] = bytes((245, 240, 210)) * (b - a)
        if 560 <= y < 768 and (y - 560) % 48 < 20:
            for i, x0 in enumerate(range(40, W - 64, 96)):
                if i % 3 == lit:
                    row[3 * (x0 + 12):3 * (x0 + 32)] = bytes((255, 250, 200)) * 20
        rows[y] = bytes(row)
    return rows


def lantern_frame(colour, glow):
    """A lantern of the given colour over the dark street, bright or dim."""
    rows = []
    c = colour if glow else tuple(v // 2 for v in colour)
    for y in range(H):
        row = bytearray(lerp((10, 10, 25), (30, 25, 50), y / (H - 1)) * W)
        dy = y - 384
        r = 120 if glow else 90
        if abs(dy) < r:
            half = int((r * r - dy * dy) ** 0.5)
            row[3 * (512 - half):3 * (512 + half)] = bytes(c) * (2 * half)
        rows.append(bytes(row))
    return rows


def movie_frames():
    """Sequence 0: six frames of the moon crossing the town; 1 to 3: lanterns that glow."""
    root = os.path.join("demo", "movies", "jpeg", "town.jpm")
    for k in range(6):
        write_png(os.path.join(root, "0", "%04d.png" % k), W, H, town_frame(120 + 150 * k), False)
    for q, colour in ((1, (250, 120, 60)), (2, (120, 220, 120)), (3, (140, 160, 250))):
        for k in range(2):
            write_png(os.path.join(root, str(q), "%04d.png" % k), W, H, lantern_frame(colour, k == 0), False)


def main():
    root = os.path.join("demo", "pictures")
    write_png(os.path.join(root, "data00", "0.png"), W, H, day_scene(), False)
    write_png(os.path.join(root, "data00", "1.png"), W, H, night_scene(), False)
    write_png(os.path.join(root, "data00", "2.png"), W, H, title_scene(), False)
    write_png(os.path.join(root, "data00", "3.png"), W, H, [bytes(3 * W)] * H, False)
    write_png(os.path.join(root, "data07", "0.png"), W, H, rule_picture(), False)
    write_png(os.path.join(root, "data01", "0.png"), W, H, character(), True)
    w, h, rows = button()
    write_png(os.path.join(root, "data08", "0.png"), w, h, rows, True)
    characters()
    movie_frames()


if __name__ == "__main__":
    main()
