// Pieces blended between pictures of their own sizes: every pixel inside both pictures
// blended once, byte by byte as the blends' reference does, nothing else touched.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/blend.h"
#include "screens/screen_pieces.h"

namespace {

struct Picture {
  int w, h;
  std::vector<uint8_t> bytes;
  Picture(int width, int height, std::mt19937& rng) : w(width), h(height), bytes(size_t(width) * height * 3) {
    for (uint8_t& b : bytes) b = uint8_t(rng());
  }
  // Top-down (x, y), rows stored bottom-up.
  size_t At(int x, int y) const { return (size_t(h - 1 - y) * w + x) * 3; }
};

// The piece one pixel at a time, each inside both pictures or left out.
void PieceByPixel(Picture& dst, const Picture& src, const Picture* mask, int dx, int dy, int sx, int sy, int w, int h,
                  int alpha) {
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const int x = dx + c, y = dy + r, u = sx + c, v = sy + r;
      if (x < 0 || y < 0 || x >= dst.w || y >= dst.h || u < 0 || v < 0 || u >= src.w || v >= src.h) continue;
      for (int k = 0; k < 3; ++k) {
        uint8_t& d = dst.bytes[dst.At(x, y) + k];
        const uint8_t s = src.bytes[src.At(u, v) + k];
        d = mask ? BlendStep(d, BlendStep(d, s, mask->bytes[src.At(u, v) + k]), alpha) : BlendStep(d, s, alpha);
      }
    }
}

}  // namespace

TEST(ScreenPieces, PiecesMatchThePixelByPixelBlend) {
  std::mt19937 rng(5);
  Picture frame(61, 23, rng), sheet(45, 31, rng), mask(45, 31, rng);
  // Masks with empty stretches, which the blends skip.
  for (size_t i = 0; i < mask.bytes.size(); ++i)
    if ((i / 50) % 2 == 0) mask.bytes[i] = 0;
  struct Case {
    int dx, dy, sx, sy, w, h, alpha;
  } cases[] = {
      {3, 2, 1, 4, 40, 15, 255},     // inside both, a 120-byte row
      {0, 0, 0, 0, 45, 31, 255},     // the whole sheet, cut at the frame's foot
      {-5, -3, 2, 0, 17, 9, 128},    // off the frame's top left corner, 12 pixels left
      {50, 18, 30, 25, 20, 10, 1},   // off both pictures' right and bottom
      {7, 4, -2, -6, 11, 12, 200},   // starting outside the sheet
      {10, 10, 3, 3, 2, 5, 255},     // rows shorter than 8 bytes
      {1, 1, 40, 1, 9, 20, 255},     // 5 pixels of the sheet, a byte tail on every row
  };
  for (const Case& c : cases)
    for (bool masked : {true, false})
      for (bool avx2 : {true, false}) {
        SetBlendAvx2Allowed(avx2);
        Picture got = frame, want = frame;
        DrawPieceInto(got.bytes.data(), got.w, got.h, sheet.bytes.data(), masked ? mask.bytes.data() : nullptr,
                      sheet.w, sheet.h, c.dx, c.dy, c.sx, c.sy, c.w, c.h, c.alpha);
        PieceByPixel(want, sheet, masked ? &mask : nullptr, c.dx, c.dy, c.sx, c.sy, c.w, c.h, c.alpha);
        EXPECT_EQ(got.bytes, want.bytes) << c.dx << "," << c.dy << " " << c.w << "x" << c.h << " masked " << masked
                                         << " avx2 " << avx2;
      }
  SetBlendAvx2Allowed(true);
}
