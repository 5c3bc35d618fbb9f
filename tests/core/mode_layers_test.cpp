#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/game_state.h"
#include "core/mode_layers.h"
#include "core/screen_buffers.h"
#include "scene/transition.h"
#include "state/parts.h"
#include "state/script_state.h"
#include "tests/scene/scene_fixture.h"

namespace {

using F = SceneFixture;

// A parts sheet whose blue byte is its column and whose green byte is its row (mask
// opaque), over a black frame.
void UseSheet() {
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      F::Pixel(LayerImage0, x, y, 0) = uint8_t(x);
      F::Pixel(LayerImage0, x, y, 1) = uint8_t(y);
      for (int c = 0; c < 3; ++c) F::Pixel(LayerMask0, x, y, c) = 255;
    }
  std::memset(FrameBuffer, 0, F::FrameBytes());
}
// What a sheet byte v becomes when drawn over black at 255, found by drawing the sheet's
// first 256 columns once.
uint8_t At255(int v) {
  static int width = 0;
  static uint8_t lut[256];
  if (width != ScreenWidth) {
    std::vector<uint8_t> saved(FrameBuffer, FrameBuffer + F::FrameBytes());
    std::memset(FrameBuffer, 0, F::FrameBytes());
    DrawSheetPiece(0, 0, 0, 0, 256, 1, 255);
    for (int x = 0; x < 256; ++x) lut[x] = F::Pixel(FrameBuffer, x, 0, 0);
    std::memcpy(FrameBuffer, saved.data(), saved.size());
    width = ScreenWidth;
  }
  return lut[uint8_t(v)];
}
// The sheet column drawn at frame pixel (x, y), read back from the blue byte.
bool Shows(int x, int y, int sheet_x) { return F::Pixel(FrameBuffer, x, y, 0) == At255(sheet_x); }
bool Drawn(int x, int y) { return F::Pixel(FrameBuffer, x, y, 1) != 0 || F::Pixel(FrameBuffer, x, y, 0) != 0; }

}  // namespace

TEST(MenuLayers, NumbersShowTheirDigitsFromTheSheet) {
  struct Case {
    int value;
    std::vector<std::pair<int, int>> digits;  // (frame x, digit)
  } cases[] = {{7, {{100 + 16 + 12, 7}}},
               {10, {{100 + 8 + 6, 1}, {100 + 16 + 12, 0}}},
               {385, {{100, 3}, {100 + 8 + 6, 8}, {100 + 16 + 12, 5}}},
               {5000, {{100, 9}, {100 + 8 + 6, 9}, {100 + 16 + 12, 9}}}};
  for (const Case& c : cases) {
    F scene(800, 600);
    UseSheet();
    GameMode = kModeMenu;
    Rec(kRecScreenObjects).State = 1;
    ScreenObjectTable[3] = PartRecord{100, 50, 16, 10, 40, 200, 0, 0, 2, c.value, 0, 0};
    DrawModeLayers();
    // Columns that no later digit covers.
    for (auto [x, d] : c.digits) EXPECT_TRUE(Shows(x + 3, 52, 40 + 16 * d + 3)) << c.value << " digit " << d;
    if (c.value < 100) {
      EXPECT_FALSE(Drawn(101, 52)) << c.value;
    }
  }
}

TEST(MenuLayers, EnteringObjectsArriveAndBecomePlain) {
  struct Case {
    int kind;
    int frames;
  } cases[] = {{0, 98}, {1, 31}, {2, 21}, {3, 69}, {4, 15}, {5, 20}, {9, 1}};
  for (const Case& c : cases) {
    F scene(800, 600);
    UseSheet();
    GameMode = kModeMenu;
    Rec(kRecScreenObjects).State = 1;
    PartRecord& o = ScreenObjectTable[0];
    o = PartRecord{100, 50, 64, 32, 200, 40, 0, 0, 4, 0, 0, c.kind};
    PartRecord& a = ObjectAnimeStart[0];
    a = o;
    a.Extra2 = 8;
    switch (c.kind) {
      case 0: a.X = 880, a.Width = 0; break;
      case 1: a.X = -80, a.Width = 0, a.SourceX = 264; break;
      case 2: a.Y = -80, a.Height = 0, a.SourceY = 72; break;
      case 3: a.Y = 600, a.Height = 0; break;
      case 4: a.X = 120, a.Value = 10; break;
      case 5: a.X = 80, a.Value = 10; break;
      default: break;
    }
    int frames = 0;
    std::vector<int> xs;
    while (o.Kind == 4 && frames < 500) {
      DrawModeLayers();
      xs.push_back(a.X);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << "kind " << c.kind;
    EXPECT_EQ(o.Kind, 1);
    if (c.kind == 0) {
      // From beyond the right edge: back to the edge by the speed, then it widens.
      EXPECT_EQ(xs[0], 872);
      EXPECT_EQ(xs[9], 800);
      EXPECT_EQ(a.Width, 64);
    }
  }
  // Kinds 4 and 5 fade in from their speed by 15 a frame.
  F scene(800, 600);
  UseSheet();
  GameMode = kModeMenu;
  Rec(kRecScreenObjects).State = 1;
  ScreenObjectTable[0] = PartRecord{100, 50, 64, 32, 200, 40, 0, 0, 4, 0, 0, 4};
  ObjectAnimeStart[0] = ScreenObjectTable[0];
  ObjectAnimeStart[0].X = 120;
  ObjectAnimeStart[0].Value = 3;
  ObjectAnimeStart[0].Extra2 = 8;
  DrawModeLayers();
  EXPECT_EQ(ObjectAnimeStart[0].Extra2, 23);
  EXPECT_TRUE(Drawn(121, 52));
  EXPECT_LT(F::Pixel(FrameBuffer, 121, 52, 0), At255(201)) << "drawn at the fade level";
}

TEST(MenuLayers, TheHoveredLinkShowsItsCount) {
  for (int width : {800, 1024}) {
    F scene(width, width * 3 / 4);
    UseSheet();
    GameMode = kModeMenu;
    TransitionRecord& h = Rec(kRecHoverHighlight);
    h.State = 1;
    h.Rate = 4;
    MenuLinkTable[4] = PartRecord{200, 100, 8, 10, 16, 300, 0, 0, 16, 12, 0, 3};
    DrawMenuHoverLayers();
    const int u = width == 800 ? 8 : 12;
    EXPECT_TRUE(Shows(203, 102, 16 + 8 * 2 + 3)) << "units of the entries";
    EXPECT_TRUE(Shows(200 - u + 1, 102, 16 + 8 * 1)) << "tens of the entries";
    const int s = 200 - 2 * u + 1;
    EXPECT_TRUE(Shows(s, 102, 16 + 8 * 10)) << "the separator";
    EXPECT_TRUE(Shows(s - u, 102, 16 + 8 * 3)) << "the unlocked entries";
    // The units cell is a tall copy: one row higher, from one row above.
    EXPECT_EQ(F::Pixel(FrameBuffer, 203, 99, 1), At255(299));
    EXPECT_FALSE(Drawn(s - u, 99));
  }
}

TEST(MenuLayers, TheMenuAnimationPlaysOnceThenLetsTheScriptRun) {
  F scene(800, 600);
  UseSheet();
  GameMode = kModeMenu;
  Rec(kRecHoverHighlight).State = 1;
  Rec(kRecHoverHighlight).Rate = -1;
  TransitionRecord& m = Rec(kRecMenuAnimePlayer);
  // Two frames of 16 x 8 a row from (0, 400); plays once.
  m = TransitionRecord{300, 200, 0, 400, 16, 8, 0, 2, 0x10, 3};
  ScriptRuns = 0;
  std::vector<int> sources;
  for (int i = 0; i < 8 && m.State != 0x40; ++i) {
    std::memset(FrameBuffer, 0, F::FrameBytes());
    DrawMenuHoverLayers();
    sources.push_back(F::Pixel(FrameBuffer, 300, 200, 0) + 256 * F::Pixel(FrameBuffer, 300, 200, 1));
  }
  // Level 0..5 (frames 0, 0, 1, 1, 2, 2), then the last frame held: the frame row of 2 goes down a row.
  EXPECT_EQ(sources.size(), 7u);
  EXPECT_EQ(sources[0], sources[1]);
  EXPECT_NE(sources[1], sources[2]);
  EXPECT_EQ(sources[4], At255(0) + 256 * At255(408));
  EXPECT_EQ(m.State, 0x40);
  EXPECT_EQ(ScriptRuns, 1);
  // A loop with no frame count stays on its frame.
  m = TransitionRecord{300, 200, 0, 400, 16, 8, 3, 2, 1, 0};
  DrawMenuHoverLayers();
  EXPECT_EQ(m.Level, 3);
}

TEST(MenuLayers, TitleAnimationsCycleFramesAndPause) {
  F scene(800, 600);
  UseSheet();
  TitleAnimeRecord& t = TitleAnime[1];
  t = TitleAnimeRecord{};
  t.FrameCount = 2;
  t.PauseTicks = 2;
  t.State = 1;
  t.CycleLength = 2;
  t.CycleStep = 32;
  t.Frames[0] = TitleAnimeFrame{2, 10, 10, 8, 8, 100, 0, 40, 0};
  t.Frames[1] = TitleAnimeFrame{1, 200, 10, 8, 8, 100, 0, 0, 0};
  struct Step {
    int x, sheet_x;  // -1: nothing drawn
  } steps[] = {{10, 100}, {50, 100}, {200, 132}, {-1, 0}, {-1, 0}, {10, 132}, {50, 100}};
  for (const Step& s : steps) {
    std::memset(FrameBuffer, 0, F::FrameBytes());
    DrawTitleAnimations();
    if (s.x < 0) {
      EXPECT_FALSE(Drawn(10, 12));
      EXPECT_FALSE(Drawn(200, 12));
    } else {
      EXPECT_TRUE(Shows(s.x, 12, s.sheet_x)) << s.x;
    }
  }
  // A cycle of 0 does not cycle and frames of 0 ticks end after one.
  t = TitleAnimeRecord{};
  t.FrameCount = 1;
  t.State = 1;
  t.Frames[0] = TitleAnimeFrame{0, 10, 10, 8, 8, 100, 0, 0, 0};
  DrawTitleAnimations();
  EXPECT_EQ(t.State, 2);
  DrawTitleAnimations();
  EXPECT_EQ(t.State, 1);
}

TEST(MenuLayers, SlotListShowsNumbersThumbnailAndButtons) {
  F scene(640, 480);
  UseSheet();
  std::vector<uint8_t> thumb(256 * 192 * 3, 0);
  for (size_t i = 0; i < thumb.size(); i += 3) thumb[i + 2] = 77;
  PartsImage = thumb.data();
  GameMode = kModeSlotList;
  TransitionRecord& h = Rec(kRecHoverHighlight);
  h.State = 1;
  h.Rate = 2;
  MenuButtonTable[0] = PartRecord{60, 100, 288, 20, 0, 0, 400, 0, 1, 0, 0, 1};
  MenuButtonTable[1] = PartRecord{60, 140, 288, 20, 0, 0, 400, 0, 1, 11, 0, 0};
  std::memset(NextBackGroundBuffer, 0, 8);
  // The hovered slot's title: one cell, full coverage, in the colour of the glyph layer's first pixels.
  std::memset(GlyphBuffer, 0, GlyphBufferSize());
  std::memset(GlyphMask, 0, GlyphBufferSize());
  for (int x = 0; x < 24; ++x) GlyphBuffer[x * 3 + 1] = 200;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 24; ++x) GlyphMask[(size_t(y) * 880 + x) * 3 + 1] = 255;
  Rec(kRecText).SourceY = 1;
  DrawModeLayers();
  EXPECT_EQ(F::Pixel(FrameBuffer, 410, 259, 1), 200 * 255 / 256 * 255 / 256) << "the title's first cell";
  EXPECT_EQ(F::Pixel(FrameBuffer, 410, 258, 1), 0);
  EXPECT_EQ(F::Pixel(FrameBuffer, 365, 48, 2), 77 * 255 / 256) << "the hovered slot's thumbnail, a plain blend";
  EXPECT_EQ(F::Pixel(FrameBuffer, 620, 239, 2), 77 * 255 / 256);
  EXPECT_TRUE(Shows(22, 102, 480 + 16 * 1 + 1)) << "slot 1 without a tens digit";
  EXPECT_TRUE(Shows(13, 142, 480 + 16 * 1 + 1)) << "slot 12: its tens";
  EXPECT_TRUE(Shows(30, 142, 480 + 16 * 2 + 4)) << "slot 12: its units";
  EXPECT_EQ(NextBackGroundBuffer[0], 0xff);
  EXPECT_EQ(NextBackGroundBuffer[3], 0xff);
  PartsImage = nullptr;
}

TEST(MenuLayers, GatedMenuShowsLockedLooks) {
  F scene(800, 600);
  UseSheet();
  GameMode = kModeOmakeMenu;
  MenuButtonTable[0] = PartRecord{100, 100, 16, 8, 0, 0, 40, 300, 2, 0, 1, 5};
  MenuButtonTable[1] = PartRecord{100, 200, 16, 8, 0, 0, 40, 300, 32, 0, 1, 6};
  MenuButtonTable[2] = PartRecord{100, 300, 16, 8, 0, 0, 40, 300, 2, 0, 1, 7};
  OmakeTable[1][7] = 1;
  DrawModeLayers();
  EXPECT_TRUE(Shows(100, 102, 56)) << "locked: one width to the right";
  EXPECT_TRUE(Shows(100, 202, 72)) << "locked special: two widths to the right";
  EXPECT_FALSE(Drawn(100, 302)) << "unlocked";
  OmakeTable[1][7] = 0;
}
