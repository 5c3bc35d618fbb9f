// The scene compositor's choice layer (buttons, their texts and the countdown bar, then
// the hover highlight) and the timed-choice marker.
#include <algorithm>

#include "core/blend.h"
#include "core/compositor_internal.h"
#include "core/game_state.h"
#include "core/mode_layers.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "platform/clock.h"
#include "scene/choice_window.h"
#include "scene/transition.h"
#include "script/picture_font.h"
#include "state/choice.h"
#include "state/parts.h"
#include "state/scene_state.h"

namespace {

constexpr int kTextCells = 26;
constexpr int kTextBlockRows = 32;

void Piece(int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w, int64_t h, int level) {
  DrawSheetPiece(dx, dy, sx, sy, w, h, level);
}
void PartPiece(const PartRecord& p, int level) { Piece(p.X, p.Y, p.SourceX, p.SourceY, p.Width, p.Height, level); }

// Button i's text: coverage cells from its block of WorkBuffer, coloured from the sheet.
// Each cell is BlendRect of 32 x 31 pixels at 255: the colour one row of the sheet, the
// coverage rows going down the block, the frame rows going up. The rows every picture
// holds are the same for all the cells, so they are clipped once, and each cell's
// columns once; the cells stay in their order, each one whole before the next, as the
// next one overlaps its last 8 columns.
void DrawButtonText(int i, const PartRecord& b) {
  if (!WorkBuffer || !LayerImage0) return;
  const int layer_rows = int(LargeBufferSize() / (size_t(kGlyphLayerWidth) * 3));
  const int64_t width = ScreenWidth, height = ScreenHeight;
  const int64_t cx = width - 32, crow = height - 1 - 127;
  const int64_t drow = ClampCoordinate(height - 1 - (int64_t(b.Y) + 12));
  const int64_t mrow = int64_t(i) * kTextBlockRows + 1;
  // Rows r in [lo, hi): frame row drow - r, sheet row crow, coverage row mrow + r.
  int64_t lo = std::max<int64_t>({0, drow - height + 1, -mrow});
  int64_t hi = std::min<int64_t>({31, drow + 1, layer_rows - mrow});
  if (crow < 0 || crow >= height || !FrameBuffer) hi = lo;
  const uint8_t* color_row = LayerImage0 + crow * width * 3;
  const char* text = ChoiceTexts[i];
  for (int c = 0; c < kTextCells; ++c) {
    const int64_t x = int64_t(b.X) + 106 + 24 * c;
    if (PicFontImage && DrawMenuPictureFontCell(x, int64_t(b.Y) + 12, uint8_t(text[2 * c]), uint8_t(text[2 * c + 1])))
      continue;
    if (lo >= hi) continue;
    const int64_t dx = ClampCoordinate(x), mx = 32 * c;
    const int64_t left = std::max<int64_t>({0, -dx, -cx, -mx});
    const int64_t right = std::min<int64_t>({32, width - dx, width - cx, kGlyphLayerWidth - mx});
    const int64_t count = (right - left) / 8 * 8;
    if (count <= 0) continue;
    const uint8_t* in = color_row + (cx + left) * 3;
    BlendRowsMasked(FrameBuffer + ((drow - lo) * width + dx + left) * 3, -width * 3, in, 0,
                    WorkBuffer + ((mrow + lo) * kGlyphLayerWidth + mx + left) * 3, ptrdiff_t(kGlyphLayerWidth) * 3,
                    int(count * 3), int(hi - lo), 255);
  }
}

// The countdown bar, its frame, strip and marks.
void DrawCountdownBar() {
  PartRecord& bar = ScreenObjectTable[kObjChoiceBar];
  const int level = std::clamp(bar.Value, 0, 255);
  PartPiece(bar, level);
  PartRecord& frame = ScreenObjectTable[kObjChoiceBarFrame];
  if (frame.Kind != 0) {
    PartPiece(frame, 255);
    if (int64_t(frame.Height) + 8 <= bar.Height) {
      frame.Height += 8;
      frame.Extra2 = 0;
    } else {
      frame.Height = bar.Height;
      if (frame.Extra2 >= 0 && frame.Extra2 < 16) {
        frame.Extra2 += 1;
        frame.Y = frame.Extra2 % 2 != 0 ? bar.Y + 3 : bar.Y - 3;
      } else {
        frame.Y = bar.Y;
      }
    }
  }
  const int c = std::clamp(bar.AltSourceY, 0, 64);
  if (c > 0) {
    if (c % 2 != 0) Piece(643, bar.Y, 643, int64_t(bar.SourceY) - 32, 112, 32, level);
    for (int k = 0; k < c; ++k) Piece(627 - 16 * k, 406, 400, 300, 16, 20, 255);
  }
  TickChoiceFlash();
}

void DrawChoiceLayer() {
  const TransitionRecord& r = Rec(kRecChoiceButtons);
  if (r.State != 0) {
    const int count = std::clamp(r.Id + 2, 0, kChoiceButtonCount);
    for (int i = 0; i < count; ++i) {
      const PartRecord& b = ScreenObjectTable[i];
      if (b.Width != 0 && b.Kind != 0) PartPiece(b, 255);
      if (i < r.Rate) DrawButtonText(i, b);
    }
    if (ScreenObjectTable[kObjChoiceBar].Kind != 0) DrawCountdownBar();
  }
  // The choice input lights rows with or without buttons.
  const TransitionRecord& h = Rec(kRecHoverHighlight);
  if (h.State != 0) Piece(h.X, h.Y, h.Width, h.Height, h.SourceX, h.SourceY, 255);
}

}  // namespace

bool DrawChoiceLayers() {
  DrawChoiceLayer();
  return true;
}

bool DrawTimedChoiceMarker() {
  if (!FrameBuffer || !LayerImage0 || !LayerMask0) return true;
  const ChoiceTimeLimitRecord& t = ChoiceTimeLimit;
  if (t.Flags & 1) {
    const int64_t elapsed = std::max<int32_t>(int32_t(NowMs() - t.StartTime), 0);
    const int f = int((elapsed / 100) % 4);
    // A limit under one digit's time has no speed: the marker waits at the end.
    const int64_t x = t.Digit > 0 ? std::min<int64_t>(128 + elapsed / t.Digit, 616) : 616;
    Piece(x, 358, 96 + 24 * f, 350, 24, 24, 255);
  } else if (t.Flags & 2) {
    const int d = std::clamp(t.Digit, 0, 9);
    Piece(ScreenWidth - 24, 358, 96 + 24 * d, 350, 24, 24, 255);
  }
  return true;
}
