/*
 * Blends a rectangle of one bottom-up, 3-byte-a-pixel picture onto another, with or without a
 * mask, and copies whole screen buffers in row-size steps. The clip is worked out once in top-down
 * coordinates against both pictures, and the surviving rows are then flipped to their place in
 * memory. Whole 8-byte groups go to the span blends and the remaining bytes to BlendStep, which
 * also takes the full width when a span blend returns non-zero.
 */
#include "screens/screen_pieces.h"

#include <algorithm>
#include <cstring>

#include "core/blend.h"
#include "state/screen_buffers.h"

void DrawPieceInto(uint8_t* dst, int dst_w, int dst_h, const uint8_t* src, const uint8_t* mask, int src_w,
                   int src_h, int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w, int64_t h, int alpha) {
  if (!dst || !src || w <= 0 || h <= 0 || alpha <= 0) return;
  alpha = std::min(alpha, 255);
  // Columns and rows that fall outside either picture are cut off.
  int64_t x0 = 0, x1 = w, y0 = 0, y1 = h;
  // These bounds are offsets inside the piece, not picture positions: dx = -5 starts it at its
  // column 5, and dst_w 800 with dx 790 and w 20 ends it at column 10.
  x0 = std::max({x0, -dx, -sx});
  x1 = std::min({x1, int64_t(dst_w) - dx, int64_t(src_w) - sx});
  y0 = std::max({y0, -dy, -sy});
  y1 = std::min({y1, int64_t(dst_h) - dy, int64_t(src_h) - sy});
  if (x0 >= x1 || y0 >= y1) return;
  const size_t n = size_t(x1 - x0) * 3;
  // The mask is read at the source's offsets, so it must have the source's size and row order.
  if (mask && n >= 8) {
    // Every row's 8-byte groups in one call, then the rest of each row byte by byte.
    const size_t drow = size_t(dst_h - 1 - (dy + y0)), srow = size_t(src_h - 1 - (sy + y0));
    uint8_t* d = dst + (drow * size_t(dst_w) + size_t(dx + x0)) * 3;
    const size_t so = (srow * size_t(src_w) + size_t(sx + x0)) * 3;
    const size_t fast = n / 8 * 8;
    // Going down the picture means going back in memory, hence the negative pitches from a start
    // at the topmost visible row.
    const ptrdiff_t dp = -ptrdiff_t(dst_w) * 3, sp = -ptrdiff_t(src_w) * 3;
    const int rows = int(y1 - y0);
    const size_t done = BlendRowsMasked(d, dp, src + so, sp, mask + so, sp, int(fast), rows, alpha) == 0 ? fast : 0;
    for (int r = 0; r < rows; ++r) {
      uint8_t* dr = d + r * dp;
      const uint8_t *s = src + so + r * sp, *m = mask + so + r * sp;
      for (size_t i = done; i < n; ++i) dr[i] = BlendStep(dr[i], BlendStep(dr[i], s[i], m[i]), alpha);
    }
    return;
  }
  for (int64_t r = y0; r < y1; ++r) {
    const size_t drow = size_t(dst_h - 1 - (dy + r)), srow = size_t(src_h - 1 - (sy + r));
    uint8_t* d = dst + (drow * size_t(dst_w) + size_t(dx + x0)) * 3;
    const size_t so = (srow * size_t(src_w) + size_t(sx + x0)) * 3;
    const uint8_t* s = src + so;
    // The span blends take whole 8-byte groups; the rest of the row byte by byte.
    size_t fast = n / 8 * 8;
    if (mask) {
      const uint8_t* m = mask + so;
      if (fast && BlendSpanMasked(d, s, m, int(fast), alpha) != 0) fast = 0;
      for (size_t i = fast; i < n; ++i) d[i] = BlendStep(d[i], BlendStep(d[i], s[i], m[i]), alpha);
    } else {
      if (fast && BlendSpan(d, s, int(fast), alpha) != 0) fast = 0;
      for (size_t i = fast; i < n; ++i) d[i] = BlendStep(d[i], s[i], alpha);
    }
  }
}

void DrawScreenPiece(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int64_t dx, int64_t dy, int64_t sx,
                     int64_t sy, int64_t w, int64_t h, int alpha) {
  DrawPieceInto(dst, ScreenWidth, ScreenHeight, src, mask, ScreenWidth, ScreenHeight, dx, dy, sx, sy, w, h, alpha);
}

void CopyScreenByRows(uint8_t* dst, const uint8_t* src) {
  const size_t row = size_t(ScreenWidth) * 3, total = ScreenBufferSize();
  // The min keeps the last copy inside the buffer when the total is not a whole number of rows.
  for (size_t at = 0; at < total; at += row) std::memcpy(dst + at, src + at, std::min(row, total - at));
}
