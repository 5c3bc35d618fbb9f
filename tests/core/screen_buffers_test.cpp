/*
 * Pins down the layout values picked for four screen widths, and the byte arithmetic of the screen
 * buffers at 640x480.
 */
#include <gtest/gtest.h>

#include "core/screen_buffers.h"
#include "core/system_ini.h"

TEST(ScreenMetrics, ByWidth) {
  struct Case {
    int width;
    ScreenMetricsRecord want;
  } cases[] = {
      {640, {100, 62, 55, 20, 24, 20, 0}},
      {800, {166, 88, 101, 24, 32, 32, 0}},
      {1024, {166, 88, 175, 24, 32, 32, 0}},
      {1280, {166, 88, 175, 24, 32, 32, 0}},
  };
  for (const Case& c : cases) {
    ScreenMetricsRecord m = MetricsForWidth(c.width);
    EXPECT_EQ(m.BandHeight, c.want.BandHeight) << c.width;
    EXPECT_EQ(m.TextOriginY, c.want.TextOriginY) << c.width;
    EXPECT_EQ(m.TextOriginX, c.want.TextOriginX) << c.width;
    EXPECT_EQ(m.CharAdvance, c.want.CharAdvance) << c.width;
    EXPECT_EQ(m.LinePitch, c.want.LinePitch) << c.width;
    EXPECT_EQ(m.GlyphRows, c.want.GlyphRows) << c.width;
  }
}

TEST(ScreenBuffers, PixelOffsetsAreBottomUp) {
  // The screen size is global, so it is kept here and put back at the end.
  int32_t w = ScreenWidth, h = ScreenHeight;
  ScreenWidth = 640;
  ScreenHeight = 480;
  // Rows are stored last first at three bytes a pixel, so the top-left pixel starts 479 rows in,
  // at byte 919680, and the bottom-right one starts at 1917.
  EXPECT_EQ(PixelOffset(0, 0), size_t(479) * 640 * 3);
  EXPECT_EQ(PixelOffset(639, 479), size_t(639) * 3);
  EXPECT_EQ(ScreenBufferSize(), size_t(640) * 480 * 3 + 8);
  EXPECT_EQ(LargeBufferSize(), size_t(640) * 480 * 4 + 10000);
  EXPECT_GE(PictureBufferSize(), size_t(800) * 600 * 3);
  ScreenWidth = w;
  ScreenHeight = h;
}
