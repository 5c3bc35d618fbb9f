"""Text drawn with FreeType (through ctypes) for the demo's pictures: the speakers' names on
their plates. Uses the IPA Gothic font the game itself draws with."""
import ctypes
import ctypes.util

FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"

FT_LOAD_RENDER = 1 << 2


class FT_Generic(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("finalizer", ctypes.c_void_p)]


class FT_Vector(ctypes.Structure):
    _fields_ = [("x", ctypes.c_long), ("y", ctypes.c_long)]


class FT_BBox(ctypes.Structure):
    _fields_ = [("xMin", ctypes.c_long), ("yMin", ctypes.c_long), ("xMax", ctypes.c_long), ("yMax", ctypes.c_long)]


class FT_Glyph_Metrics(ctypes.Structure):
    _fields_ = [(n, ctypes.c_long) for n in ("width", "height", "horiBearingX", "horiBearingY", "horiAdvance",
                                             "vertBearingX", "vertBearingY", "vertAdvance")]


class FT_Bitmap(ctypes.Structure):
    _fields_ = [("rows", ctypes.c_uint), ("width", ctypes.c_uint), ("pitch", ctypes.c_int),
                ("buffer", ctypes.POINTER(ctypes.c_ubyte)), ("num_grays", ctypes.c_ushort),
                ("pixel_mode", ctypes.c_ubyte), ("palette_mode", ctypes.c_ubyte), ("palette", ctypes.c_void_p)]


class FT_GlyphSlotRec(ctypes.Structure):
    _fields_ = [("library", ctypes.c_void_p), ("face", ctypes.c_void_p), ("next", ctypes.c_void_p),
                ("glyph_index", ctypes.c_uint), ("generic", FT_Generic), ("metrics", FT_Glyph_Metrics),
                ("linearHoriAdvance", ctypes.c_long), ("linearVertAdvance", ctypes.c_long),
                ("advance", FT_Vector), ("format", ctypes.c_uint), ("bitmap", FT_Bitmap),
                ("bitmap_left", ctypes.c_int), ("bitmap_top", ctypes.c_int)]


class FT_FaceRec(ctypes.Structure):
    _fields_ = [("num_faces", ctypes.c_long), ("face_index", ctypes.c_long), ("face_flags", ctypes.c_long),
                ("style_flags", ctypes.c_long), ("num_glyphs", ctypes.c_long), ("family_name", ctypes.c_char_p),
                ("style_name", ctypes.c_char_p), ("num_fixed_sizes", ctypes.c_int),
                ("available_sizes", ctypes.c_void_p), ("num_charmaps", ctypes.c_int), ("charmaps", ctypes.c_void_p),
                ("generic", FT_Generic), ("bbox", FT_BBox), ("units_per_EM", ctypes.c_ushort),
                ("ascender", ctypes.c_short), ("descender", ctypes.c_short), ("height", ctypes.c_short),
                ("max_advance_width", ctypes.c_short), ("max_advance_height", ctypes.c_short),
                ("underline_position", ctypes.c_short), ("underline_thickness", ctypes.c_short),
                ("glyph", ctypes.POINTER(FT_GlyphSlotRec))]


def text_mask(text, pixels):
    """Coverage (0-255) of `text` at `pixels` per em: (width, height, rows of bytes), the
    baseline at 0.85 of the height."""
    ft = ctypes.CDLL(ctypes.util.find_library("freetype") or "libfreetype.so.6")
    library = ctypes.c_void_p()
    face = ctypes.POINTER(FT_FaceRec)()
    if ft.FT_Init_FreeType(ctypes.byref(library)) != 0:
        raise RuntimeError("FreeType does not start")
    if ft.FT_New_Face(library, FONT.encode(), ctypes.c_long(0), ctypes.byref(face)) != 0:
        raise RuntimeError("cannot open " + FONT)
    ft.FT_Set_Pixel_Sizes(face, ctypes.c_uint(0), ctypes.c_uint(pixels))
    height = pixels
    baseline = int(pixels * 0.85)
    glyphs, pen = [], 0
    for ch in text:
        if ft.FT_Load_Char(face, ctypes.c_ulong(ord(ch)), ctypes.c_int(FT_LOAD_RENDER)) != 0:
            continue
        slot = face.contents.glyph.contents
        bm = slot.bitmap
        cells = [[bm.buffer[r * bm.pitch + c] for c in range(bm.width)] for r in range(bm.rows)]
        glyphs.append((pen + slot.bitmap_left, baseline - slot.bitmap_top, cells))
        pen += slot.advance.x >> 6
    ft.FT_Done_Face(face)
    ft.FT_Done_FreeType(library)
    width = max(pen, 1)
    rows = [bytearray(width) for _ in range(height)]
    for x0, y0, cells in glyphs:
        for r, line in enumerate(cells):
            y = y0 + r
            if 0 <= y < height:
                for c, v in enumerate(line):
                    x = x0 + c
                    if 0 <= x < width:
                        rows[y][x] = max(rows[y][x], v)
    return width, height, [bytes(r) for r in rows]


def draw_text(rows, x0, y0, text, pixels, colour):
    """Blends `text` in `colour` (RGBA) over RGBA rows at (x0, y0), keeping the higher alpha."""
    w, h, mask = text_mask(text, pixels)
    for y in range(h):
        row = rows[y0 + y]
        for x in range(w):
            a = mask[y][x] * colour[3] // 255
            if a == 0:
                continue
            i = 4 * (x0 + x)
            base_a = row[i + 3]
            out_a = max(a, base_a)
            for k in range(3):
                row[i + k] = (colour[k] * a + row[i + k] * (255 - a)) // 255
            row[i + 3] = out_a
