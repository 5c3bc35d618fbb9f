// The rectangle blends against the span blends row by row: whole rows of pictures as wide
// as the rectangle (one run of bytes), clipped and offset rectangles, rows going up and
// down, plain, masked and biased.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/blend.h"
#include "core/compositor_blit.h"
#include "core/cpu.h"

namespace {

std::vector<uint8_t> Pattern(size_t n, unsigned mul, unsigned add) {
  std::vector<uint8_t> v(n);
  // Without the i / 997 term the bytes would repeat every 256, and picture rows four apart (768
  // bytes) would be identical, hiding a blend that reads the wrong row.
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * mul + add + i / 997);
  return v;
}

}  // namespace

TEST(BlitRects, EveryRectangleEqualsItsRowsBlendedOneByOne) {
  ProbeCpu();
  constexpr int kW = 64, kH = 20;
  struct Case {
    const char* what;
    int dx, dy, sx, sy, w, h;
    bool masked, biased;
    int level;
  } cases[] = {
      {"whole picture, plain", 0, 0, 0, 0, kW, kH, false, false, 255},
      {"whole picture, masked", 0, 0, 0, 0, kW, kH, true, false, 200},
      {"whole picture, biased", 0, 0, 0, 0, kW, kH, true, true, 256},
      {"whole rows, some of them", 0, 5, 0, 2, kW, 9, true, false, 255},
      {"whole rows, cut at the bottom", 0, 15, 0, 0, kW, 12, true, false, 128},
      {"part of the rows", 8, 3, 16, 4, 40, 10, true, false, 255},
      {"cut at the left", -8, 0, 0, 0, kW, kH, false, false, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> start = Pattern(size_t(kW) * kH * 3, 7, 1);
    const std::vector<uint8_t> color = Pattern(size_t(kW) * kH * 3, 13, 5), mask = Pattern(size_t(kW) * kH * 3, 29, 3);
    std::vector<uint8_t> got = start, want = start;
    // A BlitPlane holds a writable pointer, so the rectangle blend gets copies and the reference
    // reads bytes that call cannot have changed.
    std::vector<uint8_t> color_copy = color, mask_copy = mask;
    const BlitPlane dst{got.data(), kW, kH}, src{color_copy.data(), kW, kH}, msk{mask_copy.data(), kW, kH};
    if (c.biased)
      CopyRectBiased(dst, c.dx, c.dy, src, msk, c.sx, c.sy, c.w, c.h, c.level);
    else
      CopyRect(dst, c.dx, c.dy, src, c.masked ? &msk : nullptr, c.sx, c.sy, c.w, c.h, c.level);
    // The same rows one at a time: top-down rectangle rows in bottom-up pictures.
    for (int r = 0; r < c.h; ++r) {
      // Rectangle rows count from the top, buffer rows from the bottom. With dy = 15, row r = 5
      // gives drow = 19 - 20 = -1, so only the first 5 of the 12 rows are blended.
      const int drow = kH - 1 - (c.dy + r), srow = kH - 1 - (c.sy + r);
      if (drow < 0 || drow >= kH || srow < 0 || srow >= kH) continue;
      // Columns outside either picture are cut before rounding down to whole groups of 8. With dx
      // = -8, left is 8 and right is 64, so 56 pixels go to column 0 from source column 8.
      const int left = std::max({0, -c.dx, -c.sx});
      const int right = std::min({c.w, kW - c.dx, kW - c.sx});
      const int count = (right - left) / 8 * 8;
      if (count <= 0) continue;
      uint8_t* out = &want[(size_t(drow) * kW + size_t(c.dx + left)) * 3];
      const size_t at = (size_t(srow) * kW + size_t(c.sx + left)) * 3;
      if (c.biased)
        BlendSpanMaskedBiasedReference(out, &color[at], &mask[at], count * 3, c.level);
      else if (c.masked)
        BlendSpanMaskedReference(out, &color[at], &mask[at], count * 3, c.level);
      else
        BlendSpanReference(out, &color[at], count * 3, c.level);
    }
    // A case in which nothing was blended would otherwise pass without testing anything.
    EXPECT_NE(want, start);
    EXPECT_EQ(got, want);
  }
}
