// Row-by-row blends of rectangles between pictures of any size, clipped to every picture.
#pragma once
#include <cstdint>

// A picture: `width` x `height` pixels of 3 bytes, rows back to back from row 0.
struct BlitPlane {
  uint8_t* pixels;
  int width;
  int height;
};

// Where a rectangle's rows lie in one picture: row r is picture row `row` + r x `step`
// (step -1, 0 or 1), starting at column `x`.
struct BlitRows {
  int x;
  int row;
  int step;
};

// Blends h rows of w pixels from `color` (through `mask` when it is not null) onto `dst`
// at `level` (0..255; 0 draws nothing). A width that is not a multiple of 8 is not drawn;
// columns outside any of the pictures are cut off (the rest rounded down to a multiple
// of 8) and rows outside any of them are left out.
void BlendRect(const BlitPlane& dst, BlitRows d, const BlitPlane& color, BlitRows c, const BlitPlane* mask,
               BlitRows m, int w, int h, int level);

// Coordinates computed from records, held far outside every picture but inside int.
inline int ClampCoordinate(int64_t v) {
  constexpr int64_t kLimit = int64_t(1) << 30;
  return int(v < -kLimit ? -kLimit : v > kLimit ? kLimit : v);
}

// The rectangle copy of top-down rectangles between bottom-up pictures: destination
// (dx, dy), source (sx, sy), w x h pixels.
void CopyRect(const BlitPlane& dst, int64_t dx, int64_t dy, const BlitPlane& color, const BlitPlane* mask, int64_t sx,
              int64_t sy, int64_t w, int64_t h, int level);
// CopyRect through the biased masked blend at `alpha` 0..256 (the character layers).
void CopyRectBiased(const BlitPlane& dst, int64_t dx, int64_t dy, const BlitPlane& color, const BlitPlane& mask,
                    int64_t sx, int64_t sy, int64_t w, int64_t h, int alpha);
