#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/blend.h"
#include "core/compositor.h"
#include "core/screen_buffers.h"
#include "platform/window.h"
#include "scene/transition.h"
#include "script/movie_script.h"
#include "script/picture_font.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

using F = SceneFixture;

// The frame bytes a whole-screen plain layer gives.
std::vector<uint8_t> Blended(const uint8_t* dst, const uint8_t* src, int level) {
  std::vector<uint8_t> out(dst, dst + F::FrameBytes());
  BlendSpanReference(out.data(), src, int(out.size()), level);
  return out;
}

uint8_t MaskedStep(uint8_t d, uint8_t s, uint8_t m, int level) { return BlendStep(d, BlendStep(d, s, m), level); }

}  // namespace

TEST(ScnComposeBackground, LevelOfTheBackgroundRecord) {
  F scene(640, 480);
  F::Pattern(BackGroundBuffer, F::FrameBytes(), 7, 3);
  F::Pattern(FrameBuffer, F::FrameBytes(), 13, 1);
  const std::vector<uint8_t> before(FrameBuffer, FrameBuffer + F::FrameBytes());
  // State 0: the frame keeps what it held.
  ComposeSceneFrame();
  EXPECT_EQ(0, std::memcmp(FrameBuffer, before.data(), before.size()));
  TransitionTable[1].State = 1;
  TransitionTable[1].Level = 255;
  ComposeSceneFrame();
  const std::vector<uint8_t> want = Blended(before.data(), BackGroundBuffer, 255);
  EXPECT_EQ(0, std::memcmp(FrameBuffer, want.data(), want.size()));
}

// A cross-fade at a known turn: 500 ms into a speed-2 change the level is 140.
TEST(ScnComposeBackground, CrossFadeAtAKnownTurn) {
  F scene(800, 600);
  F::Pattern(BackGroundBuffer, F::FrameBytes(), 5, 0);
  F::Pattern(NextBackGroundBuffer, F::FrameBytes(), 11, 100);
  std::memset(FrameBuffer, 0, F::FrameBytes());
  TransitionTable[1].State = 1;
  TransitionTable[1].Level = 255;
  TransitionTable[2].State = 8;
  TransitionTable[2].Rate = 2800;
  CurrentTransition = 2;
  TransitionStartTime = NowMs();
  SetVirtualClock(NowMs() + 500);
  StepTransition();
  ASSERT_EQ(TransitionTable[2].Level, 140);
  ComposeSceneFrame();
  for (size_t i : {size_t(0), size_t(12345), F::FrameBytes() - 1}) {
    const uint8_t bg = BlendStep(0, BackGroundBuffer[i], 255);
    EXPECT_EQ(FrameBuffer[i], BlendStep(bg, NextBackGroundBuffer[i], 140)) << i;
  }
}

class ScnComposeWindow : public ::testing::Test {
 protected:
  F scene{1024, 768};
  void SetUp() override {
    F::Pattern(LayerImage0, F::FrameBytes(), 3, 50);
    F::Pattern(LayerMask0, F::FrameBytes(), 17, 9);
    std::memset(FrameBuffer, 40, F::FrameBytes());
  }
  // The frame byte at (x, y) channel c after a masked piece from (sx, sy) at level.
  static uint8_t Piece(int sx, int sy, int c, int level) {
    return MaskedStep(40, F::Pixel(LayerImage0, sx, sy, c), F::Pixel(LayerMask0, sx, sy, c), level);
  }
};

TEST_F(ScnComposeWindow, BandAtTheWindowAlpha) {
  CurrentWindowColor.A = 128;
  TransitionTable[5].State = 1;
  TransitionTable[5].Level = 255;
  ComposeSceneFrame();
  EXPECT_EQ(TransitionTable[5].Level, 128);
  // The lowest 166 rows.
  EXPECT_EQ(F::Pixel(FrameBuffer, 10, 767, 0), Piece(10, 767, 0, 128));
  EXPECT_EQ(F::Pixel(FrameBuffer, 1023, 768 - 166, 2), Piece(1023, 768 - 166, 2, 128));
  EXPECT_EQ(F::Pixel(FrameBuffer, 10, 768 - 167, 0), 40);
  // Fading: the band takes the lower of the record's level and the alpha.
  std::memset(FrameBuffer, 40, F::FrameBytes());
  TransitionTable[5].State = 2;
  TransitionTable[5].Level = 60;
  ComposeSceneFrame();
  EXPECT_EQ(F::Pixel(FrameBuffer, 500, 700, 1), Piece(500, 700, 1, 60));
  EXPECT_EQ(TransitionTable[5].Level, 60);
  TransitionTable[5].Level = 200;
  ComposeSceneFrame();
  EXPECT_EQ(TransitionTable[5].Level, 128);
}

TEST_F(ScnComposeWindow, ButtonsAreDrawnOneRowLow) {
  CurrentWindowColor.A = 255;
  TransitionTable[5].State = 1;
  TransitionTable[16].State = 1;
  PartRecord& exit = WindowLayout[8];
  exit = {100, 200, 16, 4, 300, 10, 0, 0, 1, 0, 0, 0};
  ComposeSceneFrame();
  EXPECT_EQ(F::Pixel(FrameBuffer, 100, 201, 0), Piece(300, 11, 0, 255));
  EXPECT_EQ(F::Pixel(FrameBuffer, 115, 204, 2), Piece(315, 14, 2, 255));
  EXPECT_EQ(F::Pixel(FrameBuffer, 100, 200, 0), 40);
  EXPECT_EQ(F::Pixel(FrameBuffer, 116, 201, 0), 40);
  // AUTO moves its source 68 pixels right while auto mode is on.
  std::memset(FrameBuffer, 40, F::FrameBytes());
  WindowLayout[10] = {400, 300, 8, 1, 20, 30, 0, 0, 1, 0, 0, 0};
  AutoFlag = 1;
  ComposeSceneFrame();
  EXPECT_EQ(F::Pixel(FrameBuffer, 400, 301, 0), Piece(88, 31, 0, 255));
  // A width that is not a multiple of 8 is not drawn.
  std::memset(FrameBuffer, 40, F::FrameBytes());
  exit.Width = 12;
  ComposeSceneFrame();
  EXPECT_EQ(F::Pixel(FrameBuffer, 100, 201, 0), 40);
}

TEST_F(ScnComposeWindow, HiddenWindowModeDrawsNoWindowNameOrText) {
  TransitionTable[5].State = 1;
  TransitionTable[8] = {0, 0, 0, 0, 64, 32, 255, 1, 1, 0};
  TransitionTable[6] = {175, 88, 1, 0, 0, 1, 255, 0, 1, 1};
  std::memset(GlyphMask, 255, GlyphBufferSize());
  GameMode = 5;
  ComposeSceneFrame();
  size_t changed = 0;
  for (size_t i = 0; i < F::FrameBytes(); ++i) changed += FrameBuffer[i] != 40;
  EXPECT_EQ(changed, 0u);
}

// Records that point anywhere draw inside the buffers or not at all.
TEST_F(ScnComposeWindow, WildRecordsStayInsideTheBuffers) {
  const int32_t wild[] = {-100000, -33, -1, 0, 7, 500, 1023, 1024, 5000, 0x7fffffff, int32_t(0x80000000)};
  TransitionTable[5].State = 1;
  TransitionTable[16].State = 1;
  TransitionTable[16].Id = 1;
  TransitionTable[17].State = 1;
  TransitionTable[18].State = 1;
  TransitionTable[26].State = 1;
  TransitionTable[7].State = 1;
  TransitionTable[31].State = 0;
  ClickWaitCount = 1;
  NameTemplateLoaded = 1;
  for (int32_t a : wild) {
    for (int32_t b : {int32_t(8), int32_t(64), a}) {
      for (int k = 0; k < 28; ++k) WindowLayout[k] = {a, b, 64, b, b, a, a, b, 1, a, 1, 1};
      for (int k : {3, 4, 8, 15, 17, 18, 25}) TransitionTable[k] = {a, b, a, b, 64, b, 255, 1, 1, a};
      TransitionTable[6] = {a, b, a, b, a, b, 255, a, 1, 300};
      OverlayTransitionTable[2] = {a, b, a, b, 64, 8, 255, 0, 1, 0};
      MessageHistory[0].NameIndex = b;
      for (int mode : {0, 6, 27}) {
        GameMode = mode;
        ComposeSceneFrame();
      }
    }
  }
  TransitionTable[31].State = 1;
  TransitionTable[31].SourceX = 0x7fffffff;
  TransitionTable[31].SourceY = -0x7fffffff;
  TransitionTable[31].Rate = 0;
  for (int32_t s : {0x20, 0x80, 0x100, 0x200, 1}) {
    TransitionTable[6] = {-5000, 900000, 0, 0, 300, 400, 255, 0, s, 9999};
    ComposeSceneFrame();
  }
  SUCCEED();
}

class ScnComposeText : public ::testing::Test {
 protected:
  F scene{1024, 768};
  void SetUp() override {
    F::Pattern(GlyphBuffer, GlyphBufferSize(), 1, 30);
    F::Pattern(GlyphMask, GlyphBufferSize(), 7, 0);
    F::Pattern(LayerImage0, F::FrameBytes(), 3, 1);
    std::memset(FrameBuffer, 90, F::FrameBytes());
    TransitionTable[6] = {175, 88, 6, 0, 0, 30, 200, 0, 1, 0};
  }
  static size_t LayerOffset(int x, int row) { return (size_t(row) * kGlyphLayerWidth + size_t(x)) * 3; }
  // Frame buffer row b (from the bottom), column x, channel c.
  static uint8_t& FrameAt(int x, int b, int c) {
    return FrameBuffer[(size_t(b) * size_t(ScreenWidth) + size_t(x)) * 3 + size_t(c)];
  }
};

TEST_F(ScnComposeText, OrdinaryCellsOnTheGrid) {
  TransitionTable[6].Rate = 27;  // line 0 and the first cell of line 1
  ComposeSceneFrame();
  // Cell (0, 3): layer row j goes to buffer row 88 + 32 + 1 - j, column 175 - 1 + 3 * 24.
  for (int j : {0, 5, 31}) {
    // Pixels 8 to 23: the left 8 lie over cell 2, the right 8 under cell 4.
    for (int px : {8, 23}) {
      const size_t l = LayerOffset(3 * 32 + px, j);
      const int x = 174 + 72 + px;
      const int b = 121 - j;
      for (int c = 0; c < 3; ++c) {
        const uint8_t want = MaskedStep(90, GlyphBuffer[l + c], GlyphMask[l + c], 200);
        EXPECT_EQ(FrameAt(x, b, c), want) << j << " " << px;
      }
    }
  }
  // Column 25 is 64 pixels wide: its last pixel.
  {
    const size_t l = LayerOffset(25 * 32 + 63, 2);
    EXPECT_EQ(FrameAt(174 + 25 * 24 + 63, 119, 1), MaskedStep(90, GlyphBuffer[l + 1], GlyphMask[l + 1], 200));
  }
  // Line 1, column 0: 32 rows lower.
  {
    const size_t l = LayerOffset(0, 32 + 4);
    EXPECT_EQ(FrameAt(174, 121 - 4 - 32, 0), MaskedStep(90, GlyphBuffer[l], GlyphMask[l], 200));
  }
  // Nothing right of the revealed cell on line 1.
  EXPECT_EQ(FrameAt(174 + 24 + 30, 121 - 4 - 32, 0), 90);
}

TEST_F(ScnComposeText, ShadowComesFirstFromTheSheet) {
  TextShadow = 1;
  TransitionTable[6].Rate = 1;
  ComposeSceneFrame();
  // The shadow's colour is the sheet's run at (440, 172), one pixel right and one down.
  const int j = 3, px = 31;
  const size_t shadow_mask = LayerOffset(px, j);
  const uint8_t shadow = MaskedStep(90, F::Pixel(LayerImage0, 440 + px, 172, 0), GlyphMask[shadow_mask], 200);
  // The pixel right of the cell gets only the shadow of its column 31.
  EXPECT_EQ(FrameAt(174 + 32, 121 - j - 1, 0), shadow);
  // Inside the cell the glyph is drawn over the shadow of its left neighbour.
  const size_t shadow_left = LayerOffset(9, j);
  const uint8_t under = MaskedStep(90, F::Pixel(LayerImage0, 440 + 9, 172, 0), GlyphMask[shadow_left], 200);
  const size_t l = LayerOffset(10, j + 1);
  EXPECT_EQ(FrameAt(174 + 10, 121 - j - 1, 0), MaskedStep(under, GlyphBuffer[l], GlyphMask[l], 200));
}

TEST_F(ScnComposeText, PictureFontCell) {
  std::vector<uint8_t> image(kPicFontWidth * kPicFontHeight * 3), mask(image.size());
  F::Pattern(image.data(), image.size(), 5, 2);
  F::Pattern(mask.data(), mask.size(), 9, 4);
  PicFontImage = image.data();
  PicFontMask = mask.data();
  PicFontParams[0] = 8;
  PicFontParams[1] = 16;
  std::memcpy(MessageCellText, "AA-2", 4);  // cell 1: "-" with d = "2": 48 wide, a = 24
  TransitionTable[6].Rate = 2;
  ComposeSceneFrame();
  // Source column 8 + 24 * 2, top row 16 + 24 (top-down); to buffer row 88 + 34, column 174 + 24.
  for (int r : {0, 23}) {
    for (int px : {8, 47}) {  // its first 8 pixels lie over cell 0
      const int sx = 8 + 48 + px, sy = 16 + 24 + r;
      const size_t s = (size_t(kPicFontHeight - 1 - sy) * kPicFontWidth + size_t(sx)) * 3;
      EXPECT_EQ(FrameAt(198 + px, 122 - r, 2), MaskedStep(90, image[s + 2], mask[s + 2], 200)) << r << " " << px;
    }
  }
  PicFontImage = PicFontMask = nullptr;
}

TEST_F(ScnComposeText, TildeRunAtHalfCells) {
  // "~" in cell 1; the run draws cell 1 at half-cell h = 3 and cell 2 at h = 4.
  std::memcpy(MessageCellText, "AA~a", 4);
  SetMessageText(&MessageHistory[0], "AA~aBB");
  TransitionTable[6].Rate = 3;
  const int xo = GetGlyphXOffset('a') / 3;
  ComposeSceneFrame();
  // Cell 2 is drawn last, at half-cell 4: its pixel 20 lies over the background only.
  const size_t l = LayerOffset(2 * 32 + 20, 6);
  EXPECT_EQ(FrameAt(174 + 12 * 4 + xo + 20, 121 - 6, 0), MaskedStep(90, GlyphBuffer[l], GlyphMask[l], 200));
  // Cell 1 at half-cell 3: its pixel 0 is covered by nothing else.
  const size_t l1 = LayerOffset(1 * 32, 6);
  const int x1 = 174 + 12 * 3 + xo;
  if (x1 >= 174 + 32) {
    EXPECT_EQ(FrameAt(x1, 121 - 6, 0), MaskedStep(90, GlyphBuffer[l1], GlyphMask[l1], 200));
  }
}

TEST_F(ScnComposeText, PageWaitIconAndTelop) {
  // The icon at 1024 without an ICON kind: at the ICON record's place, frame f.
  F::Pattern(LayerMask0, F::FrameBytes(), 1, 0);
  GameMode = 0;
  TransitionTable[5].State = 1;
  TransitionTable[6].State = 0;
  TransitionTable[7].State = 1;
  TransitionTable[7].Id = int32_t(NowMs() - 250);  // frame 2
  ClickWaitCount = 1;
  CurrentWindowColor.A = 0;
  WindowLayout[14].X = 900;
  WindowLayout[14].Y = 700;
  WindowLayout[14].SourceX = 16;
  WindowLayout[14].SourceY = 40;
  ComposeSceneFrame();
  EXPECT_EQ(F::Pixel(FrameBuffer, 900, 700, 0),
            MaskedStep(90, F::Pixel(LayerImage0, 16 + 64, 40, 0), F::Pixel(LayerMask0, 16 + 64, 40, 0), 255));
  EXPECT_EQ(F::Pixel(FrameBuffer, 931, 731, 1),
            MaskedStep(90, F::Pixel(LayerImage0, 16 + 64 + 31, 71, 1), F::Pixel(LayerMask0, 16 + 64 + 31, 71, 1), 255));
  EXPECT_EQ(F::Pixel(FrameBuffer, 900, 732, 0), 90);
  // No icon while the page is not complete.
  std::memset(FrameBuffer, 90, F::FrameBytes());
  ClickWaitCount = 0;
  ComposeSceneFrame();
  EXPECT_EQ(F::Pixel(FrameBuffer, 900, 700, 0), 90);

  // Telop: cells r..n-1 at the text level (bit 0x20), top-down origin (X, Y).
  std::memset(FrameBuffer, 90, F::FrameBytes());
  std::memset(WorkBuffer, 0, F::FrameBytes());
  TransitionTable[7].State = 0;
  TransitionTable[31] = {0, 0, 0, 0, 40, 50, 0, 0, 1, 0};
  TransitionTable[6] = {300, 400, 0, 0, 0, 3, 150, 0, 0x20, 2};
  ComposeSceneFrame();
  // Cell 2: column 299 + 2 * 40; glyph row j to screen row 400 - 32 - 1 + j.
  const size_t l = LayerOffset(2 * 32 + 1, 7);
  EXPECT_EQ(F::Pixel(FrameBuffer, 299 + 80 + 1, 367 + 7, 0), MaskedStep(90, GlyphBuffer[l], GlyphMask[l], 150));
  // Cells 0 and 1 are not drawn.
  EXPECT_EQ(F::Pixel(FrameBuffer, 299 + 1, 367 + 7, 0), 90);
}

TEST(ScnComposeName, TemplateSheetWithItsOwnStride) {
  F scene(1024, 768);
  // The sheet is 800 pixels wide whatever the screen.
  F::Pattern(NameTemplateImage, 800 * 600 * 3, 3, 7);
  F::Pattern(NameTemplateMask, 800 * 600 * 3, 5, 1);
  std::memset(FrameBuffer, 60, F::FrameBytes());
  NameTemplateLoaded = 1;
  CurrentWindowColor.A = 255;
  TransitionTable[5].State = 1;
  TransitionTable[8] = {0, 500, 0, 0, 256, 33, 100, 1, 1, 0};
  MessageHistory[0].NameIndex = 5;  // cell (256, 64)
  ComposeSceneFrame();
  auto sheet = [](const uint8_t* p, int x, int y, int c) { return p[(size_t(599 - y) * 800 + size_t(x)) * 3 + size_t(c)]; };
  const uint8_t plate = MaskedStep(60, sheet(NameTemplateImage, 10, 3, 0), sheet(NameTemplateMask, 10, 3, 0), 255);
  const int cell_x = 256 + 10, cell_y = 64 + 3;
  const uint8_t want = MaskedStep(plate, sheet(NameTemplateImage, cell_x, cell_y, 0),
                                  sheet(NameTemplateMask, cell_x, cell_y, 0), 100);
  EXPECT_EQ(F::Pixel(FrameBuffer, 10, 503, 0), want);
  EXPECT_EQ(TransitionTable[8].Width, 256);
  EXPECT_EQ(TransitionTable[8].Height, 64);
  // 32 rows: the 33rd row is not drawn.
  EXPECT_EQ(F::Pixel(FrameBuffer, 10, 532, 0), 60);
}

TEST(ScnComposeScene, IntoBackgroundCopiesTheFrame) {
  F scene(640, 480);
  F::Pattern(BackGroundBuffer, F::FrameBytes(), 3, 3);
  F::Pattern(LayerImage0, F::FrameBytes(), 7, 1);
  std::memset(LayerMask0, 255, F::FrameBytes());
  TransitionTable[1].State = 1;
  TransitionTable[1].Level = 255;
  TransitionTable[5].State = 1;
  CurrentWindowColor.A = 200;
  ComposeSceneIntoBackground();
  EXPECT_EQ(0, std::memcmp(BackGroundBuffer, FrameBuffer, F::FrameBytes()));
  // The background layers alone draw no window.
  F::Pattern(BackGroundBuffer, F::FrameBytes(), 3, 3);
  std::memset(FrameBuffer, 0, F::FrameBytes());
  ComposeBackgroundLayers();
  const std::vector<uint8_t> zero(F::FrameBytes(), 0);
  const std::vector<uint8_t> want = Blended(zero.data(), BackGroundBuffer, 255);
  EXPECT_EQ(0, std::memcmp(FrameBuffer, want.data(), want.size()));
}

// With Ctrl held the text has no shadow and the page-wait icon is not shown.
TEST(ScnComposeCtrl, DropsShadowAndIcon) {
  F scene(640, 480);
  F::Pattern(LayerImage0, F::FrameBytes(), 3, 1);
  std::memset(LayerMask0, 255, F::FrameBytes());
  std::memset(GlyphMask, 0, GlyphBufferSize());
  std::memset(FrameBuffer, 90, F::FrameBytes());
  TextShadow = 1;
  GameMode = 0;
  ClickWaitCount = 1;
  CurrentWindowColor.A = 0;
  TransitionTable[5].State = 1;
  TransitionTable[7].State = 1;
  TransitionTable[6] = {55, 62, 1, 0, 0, 1, 255, 0, 1, 1};
  // One coverage pixel: cell (0, 0), layer pixel (4, 2).
  std::memset(GlyphMask + (2 * kGlyphLayerWidth + 4) * 3, 255, 3);
  ComposeSceneFrame();
  // The shadow lands one right and one down of the glyph: buffer row 62 + 20 + 1 - 2 - 1.
  const int shadow_x = 54 + 4 + 1, shadow_row = 80;
  const size_t shadow_at = (size_t(shadow_row) * 640 + size_t(shadow_x)) * 3;
  EXPECT_EQ(FrameBuffer[shadow_at], MaskedStep(90, F::Pixel(LayerImage0, 440 + 4, 172, 0), 255, 255));
  EXPECT_NE(F::Pixel(FrameBuffer, 601, 447, 0), 90);  // the page-wait icon
  std::memset(FrameBuffer, 90, F::FrameBytes());
  HoldCtrl(true);
  ComposeSceneFrame();
  HoldCtrl(false);
  EXPECT_EQ(FrameBuffer[shadow_at], 90);
  EXPECT_EQ(F::Pixel(FrameBuffer, 601, 447, 0), 90);
}

// A one-shot picture-sequence background ends after its passes: the script runs on and
// the background keeps the last frame.
TEST(ScnComposeBackground, OneShotMovieEndsAfterItsPasses) {
  F scene(640, 480);
  std::memset(FrameBuffer, 33, F::FrameBytes());
  std::memset(BackGroundBuffer, 0, F::FrameBytes());
  TempMovieRecord.Active = 1;
  TempMovieRecord.ShotLimit = 2;
  TransitionTable[1].State = kStateOneShotMovie;
  ScriptRuns = 0;
  ComposeSceneFrame();  // no sequence is open: every frame ends a pass
  EXPECT_EQ(TransitionTable[1].State, kStateOneShotMovie);
  EXPECT_EQ(ScriptRuns, 0);
  ComposeSceneFrame();
  EXPECT_EQ(TransitionTable[1].State, 1);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(TempMovieRecord.Active, 0);
  EXPECT_EQ(BackGroundBuffer[1000], BlendStep(0, 33, 255));
  TempMovieRecord = {};
}

TEST(ScnComposeName, HistoryModeShowsTheViewedName) {
  F scene(800, 600);
  F::Pattern(LayerImage0, F::FrameBytes(), 3, 1);
  std::memset(LayerMask0, 255, F::FrameBytes());
  std::memset(FrameBuffer, 70, F::FrameBytes());
  CurrentWindowColor.A = 0;
  TransitionTable[5].State = 1;
  TransitionTable[8] = {100, 300, 16, 40, 64, 8, 255, 1, 1, 0};
  GameMode = 6;
  HistoryCursor = 3;
  ComposeSceneFrame();
  EXPECT_EQ(F::Pixel(FrameBuffer, 100, 300, 0), 70);  // the viewed record has no name
  MessageHistory[3].NameIndex = 2;
  ComposeSceneFrame();
  EXPECT_EQ(F::Pixel(FrameBuffer, 100, 300, 0), MaskedStep(70, F::Pixel(LayerImage0, 16, 40, 0), 255, 255));
  // The history icon at 800 wide: frames 8 to 11 at (706, 540).
  EXPECT_NE(F::Pixel(FrameBuffer, 706, 540, 0), 70);
  HistoryCursor = 0;
}

// The screen fade: plain at its level, through the work-buffer mask while its blinds run.
TEST(ScnComposeBackground, ScreenFadeAndItsBlinds) {
  F scene(640, 480);
  F::Pattern(NextBackGroundBuffer, F::FrameBytes(), 5, 3);
  std::memset(WorkBuffer, 0, F::FrameBytes());
  std::memset(WorkBuffer, 255, 3 * 640 * 10);  // the lowest 10 rows revealed
  std::memset(FrameBuffer, 20, F::FrameBytes());
  TransitionTable[10].State = 0x10;
  TransitionTable[10].Level = 255;
  ComposeSceneFrame();
  EXPECT_EQ(F::Pixel(FrameBuffer, 3, 479, 1), MaskedStep(20, F::Pixel(NextBackGroundBuffer, 3, 479, 1), 255, 255));
  EXPECT_EQ(F::Pixel(FrameBuffer, 3, 100, 1), 20);
  std::memset(FrameBuffer, 20, F::FrameBytes());
  TransitionTable[10].State = 1;
  TransitionTable[10].Level = 90;
  ComposeSceneFrame();
  EXPECT_EQ(F::Pixel(FrameBuffer, 3, 100, 1), BlendStep(20, F::Pixel(NextBackGroundBuffer, 3, 100, 1), 90));
}

// The text of ordinary cells against the cell-by-cell rule: for each cell its shadow (the
// sheet's colour run, one right and one down), then its glyph, 26 cells a line.
TEST_F(ScnComposeText, LinesMatchTheCellByCellRule) {
  TextShadow = 1;
  TransitionTable[6].Rate = 60;
  TransitionTable[6].Level = 173;
  for (size_t i = 0; i < GlyphBufferSize(); ++i) GlyphMask[i] = uint8_t((i * 2654435761u) >> 13);
  std::vector<uint8_t> want(FrameBuffer, FrameBuffer + F::FrameBytes());
  const int N = 32, G = 32, adv = 24, tx = 175, ty = 88;
  const size_t stride = 1024 * 3, layer = size_t(kGlyphLayerWidth) * 3;
  const uint8_t* shade = LayerImage0 + size_t(767 - 172) * stride + 440 * 3;
  for (int i = 0; i < 60; ++i) {
    const int P = i / 26, Q = i % 26, w = (Q == 25 ? 2 * N : N) * 3;
    const int x = tx - 1 + Q * adv, top = ty + G + 1 - P * N;
    for (int j = 0; j < G; ++j) {
      const uint8_t* m = GlyphMask + size_t(P * N + j) * layer + size_t(Q * N) * 3;
      BlendSpanMaskedReference(want.data() + size_t(top - 1 - j) * stride + size_t(x + 1) * 3, shade, m, w, 173);
    }
    for (int j = 0; j < G; ++j) {
      const size_t at = size_t(P * N + j) * layer + size_t(Q * N) * 3;
      BlendSpanMaskedReference(want.data() + size_t(top - j) * stride + size_t(x) * 3, GlyphBuffer + at,
                               GlyphMask + at, w, 173);
    }
  }
  ComposeSceneFrame();
  EXPECT_EQ(0, std::memcmp(FrameBuffer, want.data(), want.size()));
}
