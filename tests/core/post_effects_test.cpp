#include "core/post_effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/baked_objects.h"
#include "core/blend.h"
#include "core/compositor.h"
#include "core/screen_buffers.h"
#include "tests/scene/scene_fixture.h"

namespace {

using F = SceneFixture;

// Each buffer row holds its own row number in every byte (rows bottom-up), columns their
// column in the second byte of a pixel.
void RowPattern(uint8_t* buffer) {
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      uint8_t* p = buffer + (size_t(y) * ScreenWidth + size_t(x)) * 3;
      p[0] = uint8_t(y + 1);
      p[1] = uint8_t(x + 1);
      p[2] = 77;
    }
}

const uint8_t* BufferPixel(const uint8_t* b, int x, int row) { return b + (size_t(row) * ScreenWidth + size_t(x)) * 3; }

// The move of a shaken frame: how far rows and columns went (positive: buffer rows up,
// columns right), read from one pixel that stays on screen.
struct Move {
  int rows, cols;
};
Move MoveOf(const uint8_t* frame) {
  const uint8_t* p = BufferPixel(frame, ScreenWidth / 2, ScreenHeight / 2);
  return {ScreenHeight / 2 + 1 - p[0], ScreenWidth / 2 + 1 - p[1]};
}

void Shake(int32_t state, int32_t amplitude) {
  TransitionRecord& r = TransitionTable[kRecTimedEffect];
  r.State = state;
  r.X = amplitude;
  r.Rate = 0;
}

Move ShakeOnce() {
  RowPattern(FrameBuffer);
  ApplyScreenEffects();
  return MoveOf(FrameBuffer);
}

}  // namespace

TEST(CorePostEffects, StraightShakesCycleByTheirAmplitude) {
  F scene(64, 48);
  struct Case {
    int32_t state, amplitude;
    std::vector<Move> moves;
  };
  // Buffer rows count upward: moving the picture down on screen moves its rows down.
  const Case cases[] = {
      {0x1000000, 8, {{-8, 0}, {0, 0}, {8, 0}, {0, 0}, {-8, 0}}},
      {0x1000000, 9, {{-9, 0}, {0, 0}, {9, 0}, {-9, 0}}},
      {0x1000000, 16, {{-16, 0}, {0, 0}, {16, 0}, {-16, 0}}},
      {0x2000000, 8, {{0, 8}, {0, 0}, {0, -8}, {0, 0}, {0, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amplitude);
    Shake(c.state, c.amplitude);
    for (size_t i = 0; i < c.moves.size(); ++i) {
      const Move m = ShakeOnce();
      EXPECT_EQ(c.moves[i].rows, m.rows) << i;
      EXPECT_EQ(c.moves[i].cols, m.cols) << i;
    }
    EXPECT_EQ(int32_t(c.moves.size()), TransitionTable[kRecTimedEffect].Rate);
  }
  // What moved off leaves black rows: a vertical shake down blackens the top rows.
  Shake(0x1000000, 8);
  ShakeOnce();
  for (int row = ScreenHeight - 8; row < ScreenHeight; ++row) EXPECT_EQ(0, BufferPixel(FrameBuffer, 3, row)[2]);
  EXPECT_EQ(77, BufferPixel(FrameBuffer, 3, ScreenHeight - 9)[2]);
}

TEST(CorePostEffects, FourWayFramesNeverRepeatADirection) {
  F scene(64, 48);
  Shake(0x4000000, 4);
  Move last{0, 0};
  for (int i = 0; i < 12; ++i) {
    const Move m = ShakeOnce();
    EXPECT_EQ(4, std::abs(m.rows));
    EXPECT_EQ(4, std::abs(m.cols));
    if (i > 0) {
      EXPECT_FALSE(m.rows == last.rows && m.cols == last.cols) << i;
    }
    last = m;
  }
  // Phase 0 after a phase-0 frame becomes phase 2: up and left.
  LastShakePhase = 0;
  TransitionTable[kRecTimedEffect].Rate = 4;
  const Move m = ShakeOnce();
  EXPECT_EQ(4, m.rows);
  EXPECT_EQ(-4, m.cols);
  EXPECT_EQ(2, LastShakePhase);
}

TEST(CorePostEffects, AmplitudesAreHeldToTheScreen) {
  F scene(64, 48);
  for (int32_t state : {0x1000000, 0x2000000, 0x4000000}) {
    Shake(state, 1 << 30);
    RowPattern(FrameBuffer);
    ApplyScreenEffects();
    const std::vector<uint8_t> black(F::FrameBytes(), 0);
    EXPECT_EQ(0, std::memcmp(FrameBuffer, black.data(), black.size())) << state;
  }
  // A negative amplitude shakes by nothing.
  Shake(0x1000000, -5);
  const Move m = ShakeOnce();
  EXPECT_EQ(0, m.rows);
}

TEST(CorePostEffects, TheNegativeIsExactAndLosesToAShake) {
  F scene(64, 48);
  F::Pattern(FrameBuffer, F::FrameBytes(), 7, 3);
  const std::vector<uint8_t> before(FrameBuffer, FrameBuffer + F::FrameBytes());
  Shake(0x8000000, 8);
  ApplyScreenEffects();
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(255 - before[i], FrameBuffer[i]) << i;
  EXPECT_EQ(0, TransitionTable[kRecTimedEffect].Rate);
  // With a shake bit as well only the shake runs.
  Shake(0x8000000 | 0x1000000, 8);
  const Move m = ShakeOnce();
  EXPECT_EQ(-8, m.rows);
  EXPECT_EQ(77, BufferPixel(FrameBuffer, 10, 10)[2]);
  // No effect bit: the frame stays.
  Shake(0x10000000, 8);
  F::Pattern(FrameBuffer, F::FrameBytes(), 7, 3);
  ApplyScreenEffects();
  EXPECT_EQ(0, std::memcmp(FrameBuffer, before.data(), before.size()));
}

TEST(CorePostEffects, TheOverlayPartIsClippedToItsPicture) {
  F scene(64, 48);
  ASSERT_TRUE(AllocateObjectPart(16, 4));
  std::memset(ObjectPartImage, 200, size_t(16) * 4 * 3);
  std::memset(ObjectPartMask, 255, size_t(16) * 4 * 3);
  // Its top row (the last buffer row) darker, to see the order of rows.
  std::memset(ObjectPartImage + size_t(3) * 16 * 3, 100, 16 * 3);
  std::memset(FrameBuffer, 0, F::FrameBytes());
  TransitionRecord& r = TransitionTable[kRecObjectPart];
  // The record asks for far wider rows than the picture holds.
  r = {8, 10, 0, 0, 1000, 4, 255, 0, 0x1000001, 0};
  DrawOverlayPart();
  const auto masked = [](uint8_t s) { return BlendStep(0, BlendStep(0, s, 255), 255); };
  EXPECT_EQ(masked(100), F::Pixel(FrameBuffer, 8, 10));
  EXPECT_EQ(masked(200), F::Pixel(FrameBuffer, 23, 13));
  EXPECT_EQ(0, F::Pixel(FrameBuffer, 24, 13));
  EXPECT_EQ(0, F::Pixel(FrameBuffer, 8, 14));
  EXPECT_EQ(0, F::Pixel(FrameBuffer, 7, 10));
  // At the screen's edge the rest is cut off.
  std::memset(FrameBuffer, 0, F::FrameBytes());
  r.X = 56;
  DrawOverlayPart();
  EXPECT_EQ(masked(100), F::Pixel(FrameBuffer, 63, 10));
  EXPECT_EQ(0, F::Pixel(FrameBuffer, 55, 10));
  // Sizes of 0 or less, or past the largest picture, allocate nothing.
  for (auto [w, h] : {std::pair{0, 4}, {4, -1}, {1 << 30, 1 << 30}}) {
    EXPECT_FALSE(AllocateObjectPart(w, h));
    EXPECT_EQ(nullptr, ObjectPartImage);
    EXPECT_EQ(0, ObjectPartWidth);
  }
  std::memset(FrameBuffer, 0, F::FrameBytes());
  DrawOverlayPart();
  EXPECT_EQ(0, F::Pixel(FrameBuffer, 8, 10));
}

TEST(CorePostEffects, TheFreeSpaceAndTheSpritePictures) {
  F scene(64, 48);
  AllocateFreeSpace(24, 8);
  ASSERT_NE(nullptr, FreeSpaceImage);
  EXPECT_EQ(24, FreeSpaceWidth);
  EXPECT_EQ(8, FreeSpaceHeight);
  AllocateFreeSpace(-1, 8);
  EXPECT_EQ(nullptr, FreeSpaceImage);
  EXPECT_EQ(0, FreeSpaceWidth);
  AllocateSpriteExBuffers();
  for (uint8_t* p : SpriteExImages) EXPECT_NE(nullptr, p);
  EXPECT_EQ(64, SpriteExWidth);
  FreePartPictures();
  for (uint8_t* p : SpriteExImages) EXPECT_EQ(nullptr, p);
}

TEST(CorePostEffects, BakesKeepTheBlendArithmetic) {
  F scene(64, 48);
  F::Pattern(BackGroundBuffer, F::FrameBytes(), 3, 1);
  F::Pattern(LayerImage1, F::FrameBytes(), 5, 9);
  std::vector<uint8_t> want(BackGroundBuffer, BackGroundBuffer + F::FrameBytes());
  TransitionRecord& slides = TransitionTable[kRecSlideshow];
  slides.State = 2;
  slides.Level = 140;
  BakeScreenOverlay();
  BlendSpanReference(want.data(), LayerImage1, int(want.size()), 140);
  EXPECT_EQ(0, std::memcmp(BackGroundBuffer, want.data(), want.size()));
  // Masked by LayerMask1 at 255.
  slides.State = 0x10;
  std::memset(LayerMask1, 128, F::FrameBytes());
  BakeScreenOverlay();
  BlendSpanMaskedReference(want.data(), LayerImage1, LayerMask1, int(want.size()), 255);
  EXPECT_EQ(0, std::memcmp(BackGroundBuffer, want.data(), want.size()));

  // The choice buttons: a piece of the parts sheet, the rest darkened by the 255 blends.
  F::Pattern(LayerImage0, F::FrameBytes(), 1, 50);
  std::memset(LayerMask0, 255, F::FrameBytes());
  ScreenObjectTable[0] = {8, 4, 16, 2, 0, 0, 0, 0, 1, 0, 0, 0};
  const std::vector<uint8_t> before(BackGroundBuffer, BackGroundBuffer + F::FrameBytes());
  BakeChoiceButtons(1);
  const size_t far = PixelOffset(40, 40);
  EXPECT_EQ(BlendStep(before[far], BlendStep(0, before[far], 255), 255), BackGroundBuffer[far]);
  const size_t o = PixelOffset(8, 4);
  const uint8_t next = BlendStep(BlendStep(0, before[o], 255), LayerImage0[PixelOffset(0, 0)], 255);
  const uint8_t sheet = BlendStep(next, BlendStep(next, LayerImage0[PixelOffset(0, 0)], 255), 255);
  EXPECT_EQ(BlendStep(before[o], sheet, 255), BackGroundBuffer[o]);

  // The stored parts: drawn only where their kind is set.
  BakedObjectTable[0] = {0, 0, 8, 1, 16, 16, 0, 0, 1, 0, 0, 0};
  BakedObjectTable[1] = {16, 0, 8, 1, 16, 16, 0, 0, 0, 0, 0, 0};
  std::memset(LayerImage1, 0, F::FrameBytes());
  DrawPartRecords(LayerImage1, 10);
  const uint8_t part = LayerImage0[PixelOffset(16, 16)];
  EXPECT_EQ(BlendStep(0, BlendStep(0, part, 255), 255), LayerImage1[PixelOffset(0, 0)]);
  EXPECT_EQ(0, LayerImage1[PixelOffset(16, 0)]);
}

TEST(CorePostEffects, TheSaveSnapshotComposesTheBackgroundAndTheText) {
  F scene(640, 480);
  std::vector<uint8_t> dib(ScreenBufferSize(), 7);
  DibBits = dib.data();
  std::memset(BackGroundBuffer, 200, F::FrameBytes());
  std::memset(GlyphBuffer, 100, GlyphBufferSize());
  std::memset(GlyphMask, 0, GlyphBufferSize());
  // Glyph cell (0, 0): its top row fully covered.
  std::memset(GlyphMask + size_t(kGlyphLayerHeight - 1) * kGlyphLayerWidth * 3, 255, 24 * 3);
  TextShadow = 0;
  TransitionRecord& text = TransitionTable[kRecText];
  text = {0, 0, 0, 0, 0, 0, 255, 0, 1, 1};
  ComposeSaveSnapshot();
  const uint8_t under = BlendStep(7, 200, 255);
  EXPECT_EQ(BlendStep(0, 200, 255), dib[0]);
  EXPECT_EQ(under, dib[4]);
  // The cell's top row goes to buffer row 89 from column 59; the rows below it stay.
  const size_t at = (size_t(89) * 640 + 59) * 3;
  EXPECT_EQ(BlendStep(under, BlendStep(under, 100, 255), 255), dib[at]);
  EXPECT_EQ(under, dib[at - 3]);
  EXPECT_EQ(under, dib[(size_t(88) * 640 + 59) * 3]);
  // Hidden window mode: no text.
  std::fill(dib.begin(), dib.end(), 7);
  GameMode = kModeWindowHidden;
  ComposeSaveSnapshot();
  EXPECT_EQ(under, dib[at]);
  DibBits = nullptr;
}
