#include "core/compositor_blit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/blend.h"

namespace {

// Narrows [lo, hi) to the r whose row + r x step lies inside 0..height - 1.
void ClipRows(const BlitRows& m, int height, int64_t& lo, int64_t& hi) {
  const int64_t row = m.row;
  if (m.step == 0) {
    if (row < 0 || row >= height) hi = lo;
  } else if (m.step > 0) {
    lo = std::max(lo, -row);
    hi = std::min(hi, int64_t(height) - row);
  } else {
    lo = std::max(lo, row - height + 1);
    hi = std::min(hi, row + 1);
  }
}

uint8_t* At(const BlitPlane& p, const BlitRows& m, int64_t r, int64_t column) {
  const int64_t row = int64_t(m.row) + r * m.step;
  return p.pixels + (row * p.width + column) * 3;
}

// The rows of BlendRect at an alpha already in range, through the biased blend when asked.
void BlendRows(const BlitPlane& dst, BlitRows d, const BlitPlane& color, BlitRows c, const BlitPlane* mask,
               BlitRows m, int w, int h, int level, bool biased) {
  if (!dst.pixels || !color.pixels || (mask && !mask->pixels)) return;
  if (level == 0 || w <= 0 || h <= 0 || w % 8 != 0) return;
  // Columns: the part of the rectangle inside every picture.
  int64_t left = std::max<int64_t>({0, -int64_t(d.x), -int64_t(c.x)});
  int64_t right = std::min<int64_t>({w, int64_t(dst.width) - d.x, int64_t(color.width) - c.x});
  if (mask) {
    left = std::max<int64_t>(left, -int64_t(m.x));
    right = std::min<int64_t>(right, int64_t(mask->width) - m.x);
  }
  const int64_t count = (right - left) / 8 * 8;
  if (count <= 0) return;
  int64_t lo = 0, hi = h;
  ClipRows(d, dst.height, lo, hi);
  ClipRows(c, color.height, lo, hi);
  if (mask) ClipRows(m, mask->height, lo, hi);
  const int bytes = int(count * 3);
  if (lo >= hi) return;
  // Whole rows of separate pictures as wide as the rectangle, a row apart in each: the
  // rows are one run of bytes, blended in one call (each byte's result is its own).
  const bool whole_rows = count == dst.width && count == color.width && d.x + left == 0 && c.x + left == 0 &&
                          (d.step == 1 || d.step == -1) && c.step == d.step && dst.pixels != color.pixels &&
                          (!mask || (count == mask->width && m.x + left == 0 && m.step == d.step &&
                                     dst.pixels != mask->pixels));
  if (whole_rows && (hi - lo) * bytes <= INT32_MAX) {
    const int64_t first = d.step > 0 ? lo : hi - 1;  // the row lowest in memory
    uint8_t* out = At(dst, d, first, 0);
    const uint8_t* in = At(color, c, first, 0);
    const int total = int((hi - lo) * bytes);
    if (mask && biased)
      BlendSpanMaskedBiased(out, in, At(*mask, m, first, 0), total, level);
    else if (mask)
      BlendSpanMasked(out, in, At(*mask, m, first, 0), total, level);
    else
      BlendSpan(out, in, total, level);
    return;
  }
  // The rows in one call, each a picture row apart (pitches in bytes, any sign).
  uint8_t* out = At(dst, d, lo, d.x + left);
  const uint8_t* in = At(color, c, lo, c.x + left);
  const ptrdiff_t dp = ptrdiff_t(d.step) * dst.width * 3, cp = ptrdiff_t(c.step) * color.width * 3;
  const int rows = int(hi - lo);
  if (mask && biased) {
    const ptrdiff_t mp = ptrdiff_t(m.step) * mask->width * 3;
    const uint8_t* mk = At(*mask, m, lo, m.x + left);
    for (int r = 0; r < rows; ++r) BlendSpanMaskedBiased(out + r * dp, in + r * cp, mk + r * mp, bytes, level);
  } else if (mask) {
    BlendRowsMasked(out, dp, in, cp, At(*mask, m, lo, m.x + left), ptrdiff_t(m.step) * mask->width * 3, bytes, rows,
                    level);
  } else {
    BlendRowsPlain(out, dp, in, cp, bytes, rows, level);
  }
}

}  // namespace

void BlendRect(const BlitPlane& dst, BlitRows d, const BlitPlane& color, BlitRows c, const BlitPlane* mask,
               BlitRows m, int w, int h, int level) {
  BlendRows(dst, d, color, c, mask, m, w, h, std::clamp(level, 0, 255), false);
}

void CopyRect(const BlitPlane& dst, int64_t dx, int64_t dy, const BlitPlane& color, const BlitPlane* mask, int64_t sx,
              int64_t sy, int64_t w, int64_t h, int level) {
  if (w % 8 != 0) return;
  const int drow = ClampCoordinate(int64_t(dst.height) - 1 - ClampCoordinate(dy));
  const int srow = ClampCoordinate(int64_t(color.height) - 1 - ClampCoordinate(sy));
  const BlitRows d{ClampCoordinate(dx), drow, -1}, s{ClampCoordinate(sx), srow, -1};
  BlendRect(dst, d, color, s, mask, s, ClampCoordinate(w), ClampCoordinate(h), level);
}

void CopyRectBiased(const BlitPlane& dst, int64_t dx, int64_t dy, const BlitPlane& color, const BlitPlane& mask,
                    int64_t sx, int64_t sy, int64_t w, int64_t h, int alpha) {
  if (w % 8 != 0) return;
  const int drow = ClampCoordinate(int64_t(dst.height) - 1 - ClampCoordinate(dy));
  const int srow = ClampCoordinate(int64_t(color.height) - 1 - ClampCoordinate(sy));
  const BlitRows d{ClampCoordinate(dx), drow, -1}, s{ClampCoordinate(sx), srow, -1};
  BlendRows(dst, d, color, s, &mask, s, ClampCoordinate(w), ClampCoordinate(h), std::clamp(alpha, 0, 256), true);
}
