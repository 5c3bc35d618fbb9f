// The scene compositor's text: the message cells with their shadow, the picture-font
// cells, the "~" runs, the telop text, and the page-wait and history icons.
#include <algorithm>
#include <climits>
#include <cstring>

#include "core/blend.h"
#include "core/compositor_internal.h"
#include "core/game_state.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "scene/message_cells.h"
#include "scene/message_text.h"
#include "scene/transition.h"
#include "scene/window_layout.h"
#include "script/picture_font.h"
#include "state/scene_changes.h"

namespace {

constexpr int kCellsPerRow = 26;
constexpr int kMaxCells = kMessageCellTextBytes / 2;

BlitPlane GlyphColor() { return {GlyphBuffer, kGlyphLayerWidth, kGlyphLayerHeight}; }
BlitPlane GlyphCoverage() { return {GlyphMask, kGlyphLayerWidth, kGlyphLayerHeight}; }

// The text grid of the message window.
struct TextGrid {
  int x, y;     // record 6's origin: column, and buffer row counted from the bottom
  int advance;  // pixels between columns
  int pitch;    // N: the glyph cell size and the line height
  int rows;     // G: glyph rows drawn
  int gap;
};
TextGrid MessageGrid() {
  const ScreenMetricsRecord& m = ScreenMetrics;
  return {Rec(kRecText).X, Rec(kRecText).Y, m.CharAdvance, m.LinePitch, m.GlyphRows, m.ExtraLineGap};
}

int CellWidth(int column, int pitch) { return column == kCellsPerRow - 1 ? 2 * pitch : pitch; }

// Glyph cell (line, column) of the layer drawn with its top row at frame buffer row
// `top_row` and column `x`; the shadow first, one pixel right and one down.
void DrawGlyphCell(int line, int column, int x, int top_row, int rows, int pitch, int level, bool shadow) {
  const BlitPlane frame = FramePlane();
  const BlitPlane coverage = GlyphCoverage();
  const BlitRows cell{column * pitch, line * pitch, 1};
  const int w = CellWidth(column, pitch);
  if (shadow) {
    const bool w800 = ScreenWidth == 800;
    const int sx = w800 ? ScreenWidth - 64 : 440, sy = w800 ? 31 : 172;
    const BlitRows color{sx, ScreenHeight - 1 - sy, 0};
    BlendRect(frame, {x + 1, top_row - 1, -1}, ScreenPlane(LayerImage0), color, &coverage, cell, w, rows, level);
  }
  BlendRect(frame, {x, top_row, -1}, GlyphColor(), cell, &coverage, cell, w, rows, level);
}

bool ShadowOn() { return TextShadow == 1 && !IsKeyDown(Key::Ctrl); }

// A picture-font cell: 24 rows of the 400 x 200 sheet.
bool DrawPictureFontCell(const TextGrid& g, int line, int column, uint8_t c, uint8_t d, int level) {
  PictureFontPiece p;
  if (!FindPictureFontPiece(c, d, &p)) return false;
  const int width = p.width, a = p.row;
  const BlitPlane image{PicFontImage, kPicFontWidth, kPicFontHeight};
  const BlitPlane mask{PicFontMask, kPicFontWidth, kPicFontHeight};
  const BlitRows src{ClampCoordinate(int64_t(PicFontParams[0]) + p.column),
                     ClampCoordinate(kPicFontHeight - 1 - (int64_t(PicFontParams[1]) + a)), -1};
  const int x = ClampCoordinate(int64_t(g.x) - 1 + int64_t(column) * g.advance);
  const int top = ClampCoordinate(int64_t(g.y) + 34 - int64_t(line) * (g.pitch + g.gap));
  BlendRect(FramePlane(), {x, top, -1}, image, src, &mask, src, width, 24, level);
  return true;
}

// A "~" run from cell i on: glyphs at half-cell spacing, read from the viewed text.
void DrawTildeRun(const TextGrid& g, int i, int count, int level, bool shadow) {
  const char* text = MessageHistory[ViewedMessageIndex()].Text;
  const int text_bytes = int(sizeof(MessageHistory[0].Text));
  auto byte_at = [&](int64_t t) -> uint8_t { return t >= 0 && t < text_bytes ? uint8_t(text[t]) : 0; };
  int64_t t = int64_t(i) * 2;
  uint8_t X = byte_at(t + 1);
  int64_t h = 2 * int64_t(i) + 1;
  int u = 0;
  const int base_line = i / kCellsPerRow;
  for (int j = i; j < count; ++j) {
    const int x = ClampCoordinate(int64_t(g.x) - 1 + int64_t(g.advance / 2) * h + GetGlyphXOffset(X) / 3);
    const int top = ClampCoordinate(int64_t(g.y) + g.rows + 1 - int64_t(base_line + u) * (g.pitch + g.gap));
    DrawGlyphCell(j / kCellsPerRow, j % kCellsPerRow, x, top, g.rows, g.pitch, level, shadow);
    t += 2;
    ++h;
    if (byte_at(t) == ' ') {
      X = byte_at(t + 1);
    } else if (byte_at(t) == '/' && byte_at(t + 1) == 't') {
      h = 0;
      ++u;
    }
  }
}

// One span of a cell: its first byte in the frame and in the sources, and its length.
struct CellSpan {
  int64_t frame_x, src_x, color_x;  // pixels
  int bytes;                        // 0: nothing to draw
};

// The columns of a w-pixel span at frame column x from source column sx (and colour
// column cx) that lie inside the frame, the layer and the colour picture.
CellSpan ClipSpan(int64_t x, int64_t sx, int64_t cx, int w, int color_width) {
  if (w % 8 != 0) return {0, 0, 0, 0};
  int64_t left = std::max<int64_t>({0, -x, -sx, -cx});
  int64_t right = std::min<int64_t>({w, ScreenWidth - x, kGlyphLayerWidth - sx, color_width - cx});
  const int64_t n = (right - left) / 8 * 8;
  if (n <= 0) return {0, 0, 0, 0};
  return {x + left, sx + left, cx + left, int(n * 3)};
}

// A line of ordinary cells drawn row by row across the cells: every byte receives the
// same blends in the same order as cell by cell (shadow, then glyph, cell after cell).
void DrawGlyphLine(const TextGrid& g, int line, int first, int last, int level, bool shadow) {
  if (!FrameBuffer || !GlyphBuffer || !GlyphMask || (shadow && !LayerImage0)) return;
  level = std::clamp(level, 0, 255);
  if (level == 0) return;
  const int top = ClampCoordinate(int64_t(g.y) + g.rows + 1 - int64_t(line) * (g.pitch + g.gap));
  const bool w800 = ScreenWidth == 800;
  const int shadow_sx = w800 ? ScreenWidth - 64 : 440, shadow_sy = w800 ? 31 : 172;
  const int64_t shadow_row = int64_t(ScreenHeight) - 1 - shadow_sy;
  const bool shadow_ok = shadow && shadow_row >= 0 && shadow_row < ScreenHeight;
  CellSpan glyph[kCellsPerRow], shade[kCellsPerRow];
  for (int i = first; i < last; ++i) {
    const int column = i % kCellsPerRow;
    const int w = CellWidth(column, g.pitch);
    const int64_t x = int64_t(g.x) - 1 + int64_t(column) * g.advance;
    const int64_t sx = int64_t(column) * g.pitch;
    glyph[i - first] = ClipSpan(x, sx, sx, w, kGlyphLayerWidth);
    shade[i - first] = shadow_ok ? ClipSpan(x + 1, sx, shadow_sx, w, ScreenWidth) : CellSpan{0, 0, 0, 0};
  }
  const size_t frame_stride = size_t(ScreenWidth) * 3, layer_stride = size_t(kGlyphLayerWidth) * 3;
  const uint8_t* shade_color = LayerImage0 + size_t(std::max<int64_t>(shadow_row, 0)) * frame_stride;
  // Frame rows from the glyphs' top row down to the shadow's last row.
  for (int64_t j = 0; j <= g.rows; ++j) {
    const int64_t row = int64_t(top) - j;
    if (row < 0 || row >= ScreenHeight) continue;
    uint8_t* out = FrameBuffer + size_t(row) * frame_stride;
    const int64_t glyph_row = int64_t(line) * g.pitch + j;          // the glyph's row j on this frame row
    const int64_t shadow_glyph_row = int64_t(line) * g.pitch + j - 1;  // and the shadow of row j - 1
    const bool glyph_in = j < g.rows && glyph_row < kGlyphLayerHeight;
    const bool shadow_in = j >= 1 && shadow_glyph_row < kGlyphLayerHeight;
    for (int k = 0; k < last - first; ++k) {
      const CellSpan& sh = shade[k];
      if (shadow_in && sh.bytes > 0)
        BlendSpanMasked(out + sh.frame_x * 3, shade_color + sh.color_x * 3,
                        GlyphMask + size_t(shadow_glyph_row) * layer_stride + sh.src_x * 3, sh.bytes, level);
      const CellSpan& gl = glyph[k];
      if (glyph_in && gl.bytes > 0) {
        const size_t at = size_t(glyph_row) * layer_stride + gl.src_x * 3;
        BlendSpanMasked(out + gl.frame_x * 3, GlyphBuffer + at, GlyphMask + at, gl.bytes, level);
      }
    }
  }
}

}  // namespace

bool DrawMenuPictureFontCell(int64_t x, int64_t y, uint8_t c, uint8_t d) {
  PictureFontPiece p;
  if (!FindPictureFontPiece(c, d, &p)) return false;
  const BlitPlane image{PicFontImage, kPicFontWidth, kPicFontHeight};
  const BlitPlane mask{PicFontMask, kPicFontWidth, kPicFontHeight};
  CopyRect(FramePlane(), x, y, image, &mask, int64_t(PicFontParams[0]) + p.column,
           int64_t(PicFontParams[1]) + p.row + 1, p.width, 24, 255);
  return true;
}

void DrawMessageText() {
  const TransitionRecord& text = Rec(kRecText);
  const TextGrid g = MessageGrid();
  const int count = std::clamp(int(text.Rate), 0, kMaxCells);
  const bool shadow = ShadowOn();
  for (int i = 0; i < count; ++i) {
    const int line = i / kCellsPerRow, column = i % kCellsPerRow;
    // A line of ordinary cells goes row by row.
    if (column == 0) {
      const int last = std::min(count, i + kCellsPerRow);
      bool plain = true;
      for (int k = i; k < last && plain; ++k) {
        const uint8_t ck = uint8_t(MessageCellText[2 * k]);
        plain = ck != '~' && !(PicFontImage && (ck == '&' || ck == '@' || ck == '-' || ck == '+' || ck == '*'));
      }
      if (plain) {
        DrawGlyphLine(g, line, i, last, text.Level, shadow);
        i = last - 1;
        continue;
      }
    }
    const uint8_t c = uint8_t(MessageCellText[2 * i]), d = uint8_t(MessageCellText[2 * i + 1]);
    if (c == '~') {
      DrawTildeRun(g, i, count, text.Level, shadow);
      return;
    }
    if (PicFontImage && DrawPictureFontCell(g, line, column, c, d, text.Level)) continue;
    const int x = ClampCoordinate(int64_t(g.x) - 1 + int64_t(column) * g.advance);
    const int top = ClampCoordinate(int64_t(g.y) + g.rows + 1 - int64_t(line) * (g.pitch + g.gap));
    DrawGlyphCell(line, column, x, top, g.rows, g.pitch, text.Level, shadow);
  }
}

void DrawTelopText() {
  const TransitionRecord& text = Rec(kRecText);
  const TransitionRecord& telop = Rec(kRecTelop);
  const int pitch = ScreenMetrics.LinePitch, rows = ScreenMetrics.GlyphRows;
  const int r = std::clamp(int(text.Rate), 0, kMaxCells), n = std::clamp(int(text.SourceY), 0, kMaxCells);
  auto cell = [&](int i, int level) {
    const int line = i / kCellsPerRow, column = i % kCellsPerRow;
    const int64_t x = int64_t(text.X) - 1 + int64_t(column) * telop.SourceX;
    const int64_t top_screen_row = int64_t(text.Y) - rows - 1 + int64_t(line) * telop.SourceY;
    DrawGlyphCell(line, column, ClampCoordinate(x), ClampCoordinate(ScreenHeight - 1 - top_screen_row), rows, pitch,
                  level, false);
  };
  const int32_t s = text.State;
  if (s & 0x20) {
    for (int i = r; i < n; ++i) cell(i, text.Level);
  } else if (s & 0x80) {
    if (telop.Rate != 0) {
      const int step = 255 / telop.Rate;
      for (int j = 0; j < r; ++j) cell(j, int(std::clamp<int64_t>(255 - int64_t(step) * (r - j), 0, 255)));
    }
    for (int i = r; i < n; ++i) cell(i, text.Level);
  } else if (s & 0x100) {
    for (int i = r; i < n; ++i) cell(i, i == r ? text.SourceX : 255);
  } else if (s & 0x200) {
    for (int i = 0; i < r; ++i) cell(i, i == r - 1 ? text.SourceX : 255);
  } else if (s != 0) {
    for (int i = 0; i < r; ++i) cell(i, text.Level);
  }
}

namespace {
// The icons' frame (0..3, 100 ms each) since `start`; the next frame's time is noted.
int ClockFrame(int32_t start) {
  const uint32_t now = NowMsUncounted();
  const int32_t elapsed = int32_t(now - uint32_t(start));
  NoteClockDrawn(now, elapsed < 0 ? 0 : uint32_t(100 - elapsed % 100));
  return int(uint32_t(elapsed / 100) % 4);
}
}  // namespace

void DrawPageWaitIcon() {
  if (Rec(kRecWindow).State == 0 || ClickWaitCount == 0 || IsKeyDown(Key::Ctrl)) return;
  const int f = ClockFrame(Rec(kRecHoverHighlight).Id);
  const int n = ScreenMetrics.LinePitch;
  const int auto_frames = AutoFlag ? 4 : 0;
  PartRecord& icon = WindowLayout[kLayoutIcon];
  const BlitPlane mask = ScreenPlane(LayerMask0);
  auto draw = [&](int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w) {
    CopyRect(FramePlane(), dx, dy, ScreenPlane(LayerImage0), &mask, sx, sy, w, 32, 255);
  };
  if (ScreenWidth == 640) {
    draw(601, 447, n * f, 344, n);
  } else if (icon.Kind != 0) {
    draw(icon.X, icon.Y, icon.SourceX + int64_t(icon.Value) * icon.Width, icon.SourceY, icon.Width);
    // The record's own frames: the next one each time the counter reaches the hold time.
    icon.Extra2 = icon.Extra2 < 0 || icon.Extra2 == INT32_MAX ? 0 : icon.Extra2 + 1;
    if (icon.Extra2 >= icon.AltSourceX) {
      icon.Extra2 = 0;
      icon.Value = icon.Extra1 > 0 && icon.Value >= 0 ? int32_t((int64_t(icon.Value) + 1) % icon.Extra1) : 0;
    }
  } else if (ScreenWidth == 800) {
    draw(706, 540, n * (f + auto_frames), 300, n);
  } else {
    draw(icon.X, icon.Y, int64_t(icon.SourceX) + n * (f + auto_frames), icon.SourceY, n);
  }
}

void DrawHistoryIcon() {
  if (ScreenWidth == 640) return;  // its place lies below the screen
  const int f = ClockFrame(Rec(kRecHoverHighlight).Id);
  const int n = ScreenMetrics.LinePitch;
  const BlitPlane mask = ScreenPlane(LayerMask0);
  const int x = ScreenWidth == 800 ? 706 : WindowLayout[kLayoutIcon].X;
  const int y = ScreenWidth == 800 ? 540 : 710;
  CopyRect(FramePlane(), x, y, ScreenPlane(LayerImage0), &mask, n * (8 + f), 300, n, 32, 255);
}
