/*
 * Compares the choice button texts drawn by DrawModeLayers with a slower reference that blends
 * them one cell at a time, over many positions at three screen sizes. For each position ShowTexts
 * sets the records that both sides read, so it has to run before either. The reference draws into
 * FrameBuffer, its result is copied out, the same starting bytes are put back, and DrawModeLayers
 * then has to produce an identical frame.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/compositor_blit.h"
#include "core/game_state.h"
#include "core/mode_layers.h"
#include "core/screen_buffers.h"
#include "scene/transition.h"
#include "state/choice.h"
#include "state/parts.h"
#include "tests/scene/scene_fixture.h"

namespace {

using F = SceneFixture;

// The button texts as BlendRect draws them one cell at a time: each 32 x 31 cell of the
// button's WorkBuffer block at 255, coloured from one row of the sheet.
void ReferenceButtonText(int i, const PartRecord& b) {
  const int layer_rows = int(LargeBufferSize() / (size_t(kGlyphLayerWidth) * 3));
  const BlitPlane frame{FrameBuffer, ScreenWidth, ScreenHeight};
  const BlitPlane sheet{LayerImage0, ScreenWidth, ScreenHeight};
  const BlitPlane layer{WorkBuffer, kGlyphLayerWidth, layer_rows};
  // The row step of 0 keeps the colour on one sheet row for all 31 lines. The frame steps down by
  // -1 while the text layer steps up by 1 from the second row of its block, so button 1 reads
  // layer rows 33 to 63.
  const BlitRows color{ScreenWidth - 32, ScreenHeight - 1 - 127, 0};
  for (int c = 0; c < 26; ++c) {
    const int64_t x = int64_t(b.X) + 106 + 24 * c;
    const BlitRows d{ClampCoordinate(x), ClampCoordinate(int64_t(ScreenHeight) - 1 - (int64_t(b.Y) + 12)), -1};
    const BlitRows m{32 * c, i * 32 + 1, 1};
    BlendRect(frame, d, sheet, color, &layer, m, 32, 31, 255);
  }
}

// Four buttons with texts only (no button bodies, no bar), every one at (x, y + 107 i).
void ShowTexts(int x, int y) {
  GameMode = kModeChoice3;
  TransitionRecord& r = Rec(kRecChoiceButtons);
  r.State = 1;
  r.Id = 2;
  r.Rate = 4;
  for (int i = 0; i < kChoiceButtonCount; ++i) {
    ScreenObjectTable[i] = PartRecord{};
    ScreenObjectTable[i].X = x;
    // Near the ends of the int32 range the 107-row spacing is dropped, since up to 321 more would
    // not fit in Y.
    ScreenObjectTable[i].Y = int32_t(int64_t(y) + (y > INT32_MAX - 400 || y < INT32_MIN + 400 ? 0 : 107 * i));
  }
  ScreenObjectTable[kObjChoiceBar].Kind = 0;
}

}  // namespace

TEST(ChoiceButtonText, MatchesTheCellByCellBlendAtEveryClippedPlace) {
  int drawn = 0, cases = 0;
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{800, 600}, std::pair{640, 480}}) {
    F scene(w, h);
    F::Pattern(LayerImage0, F::FrameBytes(), 3, 50);
    F::Pattern(WorkBuffer, LargeBufferSize(), 17, 3);
    std::vector<uint8_t> start(F::FrameBytes());
    for (size_t k = 0; k < start.size(); ++k) start[k] = uint8_t(k * 29 + 7);
    // Several values sit right at an edge. At x = -730 the last cell starts at -730 + 106 + 600 =
    // -24, which leaves 8 of its 32 columns on screen.
    for (int x : {INT32_MIN, -100000, -760, -730, -729, -725, -700, -130, -107, -106, -105, -99, -98, 0, 3, 186,
                  250, 300, 301, 390, 500, 583, 600, 1000, INT32_MAX}) {
      for (int y : {INT32_MIN, -500, -43, -42, -13, -12, -11, 0, 1, 126, 400, 455, 456, 457, 555, 587, 588, 600,
                    740, 755, 756, 757, 800, INT32_MAX}) {
        ShowTexts(x, y);
        std::memcpy(FrameBuffer, start.data(), start.size());
        ReferenceButtonText(0, ScreenObjectTable[0]);
        ReferenceButtonText(1, ScreenObjectTable[1]);
        ReferenceButtonText(2, ScreenObjectTable[2]);
        ReferenceButtonText(3, ScreenObjectTable[3]);
        const std::vector<uint8_t> want(FrameBuffer, FrameBuffer + F::FrameBytes());
        ++cases;
        if (want != start) ++drawn;
        std::memcpy(FrameBuffer, start.data(), start.size());
        DrawModeLayers();
        ASSERT_EQ(0, std::memcmp(FrameBuffer, want.data(), want.size())) << w << " x " << h << " at " << x << ", " << y;
      }
    }
  }
  // Most places show some text, and some none at all.
  EXPECT_GT(drawn, cases / 3);
  EXPECT_LT(drawn, cases);
}
