// The scene compositor's menu layers: menu objects, the slot list, the gated menu, the
// movie bar, the menu fading with the background, the object screens, the hover with
// the hovered link's count, the menu animation and the title animations.
#include "core/mode_layers.h"

#include <algorithm>
#include <cstring>

#include "core/compositor_internal.h"
#include "core/game_state.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "scene/message_text.h"
#include "scene/transition.h"
#include "script/picture_font.h"
#include "state/mode_table.h"
#include "state/parts.h"
#include "state/script_state.h"
#include "state/settings.h"

namespace {

void PartPiece(const PartRecord& p, int level) { DrawSheetPiece(p.X, p.Y, p.SourceX, p.SourceY, p.Width, p.Height, level); }
// Height + 1 rows that start one row higher, from one row above the piece.
void TallPiece(int64_t x, int64_t y, int64_t sx, int64_t sy, int64_t w, int64_t h, int level) {
  DrawSheetPiece(x, y - 1, sx, sy - 1, w, h + 1, level);
}
void TallPart(const PartRecord& p, int level) { TallPiece(p.X, p.Y, p.SourceX, p.SourceY, p.Width, p.Height, level); }

// A transition record's piece: X, Y on the screen, Width, Height the source, SourceX,
// SourceY the size.
void RecordPiece(const TransitionRecord& r, int level) {
  DrawSheetPiece(r.X, r.Y, r.Width, r.Height, r.SourceX, r.SourceY, level);
}

// The record's level may lie outside the blend range, so it is clamped before it is used as an
// opacity.
int MenuLevel() { return std::clamp(Rec(kRecScreenObjects).Level, 0, 255); }

// The unsigned casts turn a negative index into a huge one, so one comparison rejects both ends.
// An index outside the table reads as 0, which DrawOmakeMenuLayers takes as locked.
int32_t OmakeAt(int32_t bank, int32_t i) {
  return uint32_t(bank) < uint32_t(kOmakeBanks) && uint32_t(i) < uint32_t(kOmakeEntries) ? OmakeTable[bank][i] : 0;
}

// An object's value as up to three digits cut from the sheet at SourceX + digit x Width.
void DrawNumber(const PartRecord& o, int units_offset) {
  const int v = std::clamp(o.Value, 0, 999);
  const int64_t x = o.X, w = o.Width;
  auto digit = [&](int64_t at, int d) { DrawSheetPiece(at, o.Y, int64_t(o.SourceX) + d * w, o.SourceY, w, o.Height, 255); };
  // Leading zeros are left out but inner ones are drawn: 205 gives 2, 0 and 5, while 7 gives only
  // the units digit, which keeps its place on the right.
  if (v >= 100) digit(x, v / 100);
  if (v >= 10) digit(x + w / 2 + 6, v / 10 % 10);
  digit(x + w + units_offset, v % 10);
}

// One step of an entering object; true when it has arrived.
bool StepEntry(PartRecord& a, const PartRecord& o) {
  // For cases 0 to 3 this is the step in pixels per frame. A step of 0 or less counts as arrived,
  // since the object would otherwise never get there.
  const int64_t s = a.Extra2;
  auto add = [](int32_t& v, int64_t d) { v = ClampCoordinate(int64_t(v) + d); };
  switch (o.Extra2) {
    // Entry from the right: slide to the screen edge, widen while moving left so that only the
    // visible part is drawn, then slide on at full width. With a step of 30 on an 800-wide screen,
    // X 820 stops at 800, then goes to 770 with 30 more columns. The last slide may pass the
    // target, but DrawEntering then switches to the resting object, so the overshoot is not drawn.
    case 0:
      if (s <= 0) return true;
      if (a.X > ScreenWidth) {
        a.X = int32_t(std::max<int64_t>(int64_t(a.X) - s, ScreenWidth));
      } else if (a.Width < o.Width) {
        a.Width = int32_t(std::min<int64_t>(int64_t(a.Width) + s, o.Width));
        a.X = int32_t(std::max<int64_t>(int64_t(a.X) - s, o.X));
      } else if (a.X > o.X) {
        add(a.X, -s);
      }
      return a.X <= o.X;
    // Entry from the left: the source start moves back as the width grows, so the right end of the
    // picture shows first. With a source at 100, 80 wide, and a step of 20, a start at 180 with
    // width 0 becomes 160 with width 20.
    case 1:
      if (s <= 0) return true;
      if (a.X < 0) {
        a.X = int32_t(std::min<int64_t>(int64_t(a.X) + s, 0));
      } else if (a.SourceX > o.SourceX) {
        a.Width = int32_t(std::min<int64_t>(int64_t(a.Width) + s, o.Width));
        a.SourceX = int32_t(std::max<int64_t>(int64_t(a.SourceX) - s, o.SourceX));
      } else if (a.X < o.X) {
        add(a.X, s);
      }
      return a.X >= o.X;
    // The same as case 1 in rows: the lower end of the picture shows first at the top edge.
    case 2:
      if (s <= 0) return true;
      if (a.Y < 0) {
        a.Y = int32_t(std::min<int64_t>(int64_t(a.Y) + s, 0));
      } else if (a.SourceY > o.SourceY) {
        a.Height = int32_t(std::min<int64_t>(int64_t(a.Height) + s, o.Height));
        a.SourceY = int32_t(std::max<int64_t>(int64_t(a.SourceY) - s, o.SourceY));
      } else if (a.Y < o.Y) {
        add(a.Y, s);
      }
      return a.Y >= o.Y;
    // Entry from below: the height grows by the step that Y loses, so the lower edge stands still
    // until the last, capped growth.
    case 3:
      if (s <= 0) return true;
      if (a.Y > 600) {
        a.Y = int32_t(std::max<int64_t>(int64_t(a.Y) - s, 600));
      } else if (a.Height < o.Height) {
        a.Height = int32_t(std::min<int64_t>(int64_t(a.Height) + s, o.Height));
        add(a.Y, -s);
      } else if (a.Y > o.Y) {
        add(a.Y, -s);
      }
      return a.Y <= o.Y;
    // Value is a delay in frames: with 10, ten calls only count down and the eleventh makes the
    // first move.
    case 4:
      if (a.Value > 0) --a.Value;
      else add(a.X, -4);
      return a.X <= o.X;
    case 5:
      if (a.Value > 0) --a.Value;
      else add(a.X, 2);
      return a.X >= o.X;
    default:
      return true;
  }
}

// The copy in ObjectAnimeStart moves while the entry in ScreenObjectTable holds the destination.
// The copy is drawn before it is stepped, so its starting state is seen as well.
void DrawEntering(int i) {
  PartRecord& o = ScreenObjectTable[i];
  PartRecord& a = ObjectAnimeStart[i];
  int level = 255;
  if (o.Extra2 == 4 || o.Extra2 == 5) {
    // For these two cases the copy's Extra2 is an opacity and not a step: it gains 15 per frame up
    // to 255, and 0 means no fade. A start of 15 is drawn at 30 first and is full after 16 frames.
    if (a.Extra2 != 0) {
      a.Extra2 = std::clamp(a.Extra2 + 15, 0, 255);
      level = a.Extra2;
    }
  }
  if (a.X >= 0 && a.Y >= 0 && a.X < ScreenWidth && a.Y < ScreenHeight) PartPiece(a, level);
  // The whole Kind is replaced, so from the next frame the object is drawn as a plain resting
  // piece.
  if (StepEntry(a, o)) o.Kind = 1;
}

// Menus (2, 3, 43): the screen objects.
void DrawMenuObjects() {
  if (Rec(kRecScreenObjects).State == 0) return;
  for (int i = 0; i < kScreenObjectCount; ++i) {
    const PartRecord& o = ScreenObjectTable[i];
    if (o.Kind & 2) DrawNumber(o, 12);
    if (o.Kind & 1) PartPiece(o, 255);
    // This test comes last because DrawEntering may set Kind to 1; tested earlier, an arriving
    // object would be drawn twice in that frame.
    if (o.Kind & 4) DrawEntering(i);
  }
}

// The slot list's caption of slot button k.
void DrawSlotCaption(int k, const PartRecord& b) {
  if (!WorkBuffer || !LayerImage0) return;
  // The layer has 3 bytes per pixel, and its row count comes from the buffer's real size so that
  // the plane does not claim more rows than exist.
  const int layer_rows = int(LargeBufferSize() / (size_t(kGlyphLayerWidth) * 3));
  const BlitPlane layer{WorkBuffer, kGlyphLayerWidth, layer_rows};
  const BlitPlane sheet = ScreenPlane(LayerImage0);
  const int64_t height = ScreenHeight;
  // Rows are stored from the bottom up, and the caption starts one row above the button. With a
  // height of 480 and Y 100 this is row 380, and the step of -1 then goes down the screen.
  const int64_t drow = ClampCoordinate(height - 1 - (int64_t(b.Y) - 1));
  if (ScreenWidth == 640) {
    // 21 rows of 288 pixels, coloured from the sheet's run at (320, 21).
    BlendRect(FramePlane(), {ClampCoordinate(b.X), int(drow), -1}, sheet, {320, int(height - 1 - 21), 0}, &layer,
              {0, k * 24, 1}, 288, 21, 255);
    return;
  }
  const char* text = PreparedSlots[std::clamp(k, 0, kPreparedSlotCount - 1)];
  const int64_t color_row = height - 1 - 552;
  const uint8_t* white = GlyphBuffer;
  // Each cell takes two bytes of the text, so 36 bytes are read. Cells are 32 wide but stand 24
  // apart, so neighbours overlap by 8 pixels.
  for (int c = 0; c < 18; ++c) {
    const int64_t x = int64_t(b.X) + 24 * c;
    // The picture font has the first say; only a cell it does not draw falls back to the glyph
    // already in the layer at column 32 * c, row 32 * k.
    if (PicFontImage && DrawMenuPictureFontCell(x, b.Y, uint8_t(text[2 * c]), uint8_t(text[2 * c + 1]))) continue;
    const BlitRows d{ClampCoordinate(x), int(drow), -1};
    const BlitRows m{32 * c, k * 32, 1};
    if (ScreenWidth == 800 || !white) {
      BlendRect(FramePlane(), d, sheet, {416, int(color_row), 0}, &layer, m, 32, 32, 255);
    } else {
      // One row of the buffer serves as the colour, and the row step of 0 keeps every glyph row on
      // it.
      const BlitPlane color{GlyphBuffer, 128, 1};
      BlendRect(FramePlane(), d, color, {0, 0, 0}, &layer, m, 32, 32, 255);
    }
  }
}

void DrawSlotNumber(const PartRecord& b) {
  // Value counts from 0 and the number shown from 1, so a Value of 11 is shown as 12.
  const int n = std::clamp(b.Value + 1, 0, 99);
  const int tens = n / 10, units = n % 10;
  const int64_t y = b.Y, h = ScreenHeight;
  if (ScreenWidth == 640) {
    if (tens) DrawSheetPiece(12, y + 1, 480 + 16 * tens, 42, 16, 16, 255);
    // A single digit is set between the two places: 5 stands at 21, while 12 has its digits at 12
    // and 26.
    DrawSheetPiece(tens ? 26 : 21, y + 1, 480 + 16 * units, 42, 16, 16, 255);
  } else if (ScreenWidth == 800) {
    if (tens) DrawSheetPiece(16, y + 4, 640 + 16 * tens, h - 16, 16, 16, 255);
    DrawSheetPiece(tens ? 30 : 25, y + 4, 640 + 16 * units, h - 16, 16, 16, 255);
  } else {
    if (tens) DrawSheetPiece(30, y - 3, 784 + 24 * tens, h - 25, 24, 25, 255);
    DrawSheetPiece(47, y - 3, 784 + 24 * units, h - 25, 24, 25, 255);
  }
}

// The hovered slot's title: record 6's SourceY cells of GlyphMask, coloured by the first
// pixels of GlyphBuffer.
void DrawSlotTitle() {
  if (!GlyphBuffer || !GlyphMask) return;
  const bool narrow = ScreenWidth == 640;
  const int pitch = narrow ? 24 : 32, rows = narrow ? 21 : 33, advance = narrow ? 20 : 19, step = narrow ? 24 : 35;
  const int x0 = narrow ? 410 : ScreenWidth == 800 ? 540 : 684, y0 = narrow ? 259 : ScreenWidth == 800 ? 337 : 386;
  // The limit is 26 cells for each whole text line that fits in the mask, so a wrong count cannot
  // index past it.
  const int cells = std::clamp(Rec(kRecText).SourceY, 0, 26 * (kGlyphLayerHeight / pitch));
  const BlitPlane color{GlyphBuffer, kGlyphLayerWidth, kGlyphLayerHeight};
  const BlitPlane coverage{GlyphMask, kGlyphLayerWidth, kGlyphLayerHeight};
  for (int i = 0; i < cells; ++i) {
    const int line = i / 26, column = i % 26;
    const int w = column == 25 ? (narrow ? 32 : 48) : pitch;
    const int64_t x = x0 + int64_t(column) * advance, top = y0 + int64_t(line) * step;
    BlendRect(FramePlane(), {ClampCoordinate(x), ClampCoordinate(ScreenHeight - 1 - top), -1}, color, {0, 0, 0},
              &coverage, {column * pitch, line * pitch, 1}, w, rows, 255);
  }
}

// The thumbnail's top-left corner.
void ThumbnailPlace(int64_t* x, int64_t* y) {
  if (ScreenWidth == 640) *x = 365, *y = 48;
  else if (ScreenWidth == 800) *x = 518, *y = 128;
  else *x = 683, *y = 146;
}

}  // namespace

// Needs LayerImage0, LayerMask0 and the frame; the public entry points of the compositor test
// these before they draw. The 64-bit coordinates let callers add offsets and multiply digits by
// widths without overflow.
void DrawSheetPiece(int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w, int64_t h, int level) {
  const BlitPlane mask = ScreenPlane(LayerMask0);
  CopyRect(FramePlane(), dx, dy, ScreenPlane(LayerImage0), &mask, sx, sy, w, h, level);
}

bool DrawMenuLayers() {
  DrawMenuObjects();
  return true;
}

bool DrawSlotListLayers() {
  const TransitionRecord& h = Rec(kRecHoverHighlight);
  if (h.State != 0) {
    RecordPiece(h, 255);
    // Rate is the index of the hovered slot. Only 0 to 13 are slots; another highlighted button
    // gets no thumbnail and no title.
    if (h.Rate >= 0 && h.Rate < 14 && PartsImage) {
      int64_t x = 0, y = 0;
      ThumbnailPlace(&x, &y);
      CopyRect(FramePlane(), x, y, {PartsImage, 256, 192}, nullptr, 0, 0, 256, 192, 255);
      DrawSlotTitle();
    }
  }
  for (int i = 0; i < 20; ++i) {
    const PartRecord& b = MenuButtonTable[i];
    // Here AltSourceX and AltSourceY are offsets added to the normal source, unlike in
    // DrawFadingMenuLayers, where they are the source position itself.
    if (b.Kind & 2)
      DrawSheetPiece(b.X, b.Y, int64_t(b.SourceX) + b.AltSourceX, int64_t(b.SourceY) + b.AltSourceY, b.Width, b.Height,
                     255);
  }
  if (NextBackGroundBuffer) std::memset(NextBackGroundBuffer, 0xff, 4);
  for (int k = 0; k < 14; ++k) {
    const PartRecord& b = MenuButtonTable[k];
    if (b.Kind == 0) continue;
    DrawSlotCaption(k, b);
    DrawSlotNumber(b);
  }
  if (ScreenObjectTable[0].Kind != 0) PartPiece(ScreenObjectTable[0], 255);
  return true;
}

bool DrawOmakeMenuLayers() {
  for (int i = 0; i < 31; ++i) {
    const PartRecord& b = MenuButtonTable[i];
    // A zero in the table means locked, and only locked entries get a cover. It comes from the
    // second cell of the strip for Kind 2 and the third for 0x20: with AltSourceX 100 and Width
    // 50, from 150 or 200.
    const bool locked = OmakeAt(b.Extra1, b.Extra2) == 0;
    if ((b.Kind & 2) && locked)
      DrawSheetPiece(b.X, b.Y, int64_t(b.AltSourceX) + b.Width, b.AltSourceY, b.Width, b.Height, 255);
    else if ((b.Kind & 0x20) && locked)
      DrawSheetPiece(b.X, b.Y, int64_t(b.AltSourceX) + 2 * int64_t(b.Width), b.AltSourceY, b.Width, b.Height, 255);
    const PartRecord& o = ScreenObjectTable[i];
    if (o.Kind & 2) DrawNumber(o, 15);
    else TallPart(o, 255);
  }
  return true;
}

bool DrawMovieBarLayers() {
  const TransitionRecord& menu = Rec(kRecScreenObjects);
  if (menu.State == 0) return true;
  const int level = MenuLevel();
  for (int i = 0; i < 18; ++i)
    if (ScreenObjectTable[i].Kind != 0) TallPart(ScreenObjectTable[i], level);
  // Buttons 18 and 19 are the two looks of one switch, so just one of them is drawn. It and the
  // highlight take the bar's level, so the parts fade together.
  const PartRecord& repeat = MenuButtonTable[MovieRepeat ? 19 : 18];
  if (repeat.Kind != 0) TallPart(repeat, level);
  const TransitionRecord& h = Rec(kRecHoverHighlight);
  if (h.State != 0) RecordPiece(h, level);
  return true;
}

bool DrawFadingMenuLayers() {
  // This is the fallback for modes without a layer of their own, so it has to do nothing unless
  // the background is in its one-shot state.
  if (Rec(kRecScreenObjects).State == 0 || Rec(kRecBackground).State != kStateOneShotMovie) return true;
  const int level = MenuLevel();
  for (int i = 0; i < 10; ++i) {
    const PartRecord& b = MenuButtonTable[i];
    if (b.Kind != 0) TallPiece(b.X, b.Y, b.AltSourceX, b.AltSourceY, b.Width, b.Height, level);
  }
  return true;
}

bool DrawObjectScreenLayers() {
  for (int i = 0; i < kScreenObjectCount; ++i) {
    const PartRecord& o = ScreenObjectTable[i];
    // Bit 2 goes before bit 1, and Extra2 picks which of the two extra sheets is used. While that
    // sheet or its mask is not loaded the object is skipped.
    if (o.Kind & 2) {
      uint8_t* image = o.Extra2 != 0 ? LayerImage2 : LayerImage1;
      uint8_t* mask = o.Extra2 != 0 ? LayerMask2 : LayerMask1;
      if (!image || !mask) continue;
      const BlitPlane m = ScreenPlane(mask);
      CopyRect(FramePlane(), o.X, o.Y, ScreenPlane(image), &m, o.SourceX, o.SourceY, o.Width, o.Height, 255);
    } else if (o.Kind & 1) {
      PartPiece(o, 255);
    }
  }
  const TransitionRecord& h = Rec(kRecHoverHighlight);
  if (h.State != 0) RecordPiece(h, 255);
  return true;
}

bool DrawModeLayers() {
  if (!FrameBuffer || !LayerImage0 || !LayerMask0) return true;
  const ModeRow& row = ModeRowOf(AtomicLoad(GameMode));
  if (row.Layer) row.Layer();
  else DrawFadingMenuLayers();
  return true;
}

bool DrawMenuHoverLayers() {
  if (!FrameBuffer || !LayerImage0 || !LayerMask0) return true;
  const TransitionRecord& h = Rec(kRecHoverHighlight);
  RecordPiece(h, 255);
  // The hovered link's count: unlocked entries, the separator, entries.
  if (h.Rate >= 0 && h.Rate < 31 && MenuLinkTable[h.Rate].Kind != 0) {
    const PartRecord& l = MenuLinkTable[h.Rate];
    const int64_t u = ScreenWidth == 800 ? 8 : 12;
    auto cell = [&](int64_t x, int d, bool tall) {
      const int64_t sx = int64_t(l.SourceX) + d * int64_t(l.Width);
      if (tall) TallPiece(x, l.Y, sx, l.SourceY, l.Width, l.Height, 255);
      else DrawSheetPiece(x, l.Y, sx, l.SourceY, l.Width, l.Height, 255);
    };
    const int value = std::clamp(l.Value, 0, 99), count = std::clamp(l.Extra2, 0, 99);
    // Drawn from right to left. At 800 with X 500, value 7 and count 12, the 7 is at 500, the
    // separator (cell 10) at 492, the 2 at 484 and the 1 at 477. A second digit in the value moves
    // the rest to the left.
    cell(l.X, value % 10, true);
    int64_t s = int64_t(l.X) - u;
    if (value / 10 != 0) {
      cell(int64_t(l.X) - u + 1, value / 10, false);
      s = int64_t(l.X) - 2 * u + 1;
    }
    cell(s, 10, false);
    cell(s - u, count % 10, false);
    if (count / 10 != 0) cell(s - 23 + (ScreenWidth == 800 ? 8 : 0), count / 10, false);
  }
  // The menu animation.
  TransitionRecord& m = Rec(kRecMenuAnimePlayer);
  if (m.State == 0) return true;
  const int64_t per_row = std::max(m.Id, 1);
  // Level counts frames and each picture lasts two of them: Level 13 is picture 6, which with an
  // Id of 5 is column 1 of row 1. In states 0x20 and 0x40 the last picture of the first row is
  // held.
  const int64_t n = (m.State & 0x60) ? std::max<int64_t>(int64_t(m.Id) - 1, 0) : std::max(m.Level, 0) / 2;
  DrawSheetPiece(m.X, m.Y, int64_t(m.Width) + (n % per_row) * m.SourceX, int64_t(m.Height) + (n / per_row) * m.SourceY,
                 m.SourceX, m.SourceY, 255);
  const int64_t twice = 2 * int64_t(m.Rate);
  if (m.State & 1) {
    // The loop wraps after two frames per picture; a Rate of 0 must not reach the remainder.
    if (twice > 0) m.Level = int32_t((int64_t(m.Level) + 1) % twice);
  } else if (m.State & 0x10) {
    if (m.Level < twice - 1) {
      ++m.Level;
    } else {
      m.State = 0x20;
      m.Level = 0;
    }
  } else if (m.State & 0x20) {
    // Level was set to 0 on entry, so the test below passes at once: the held picture is drawn for
    // one frame before ScriptRuns is set. State 0x40 then keeps the picture without counting.
    ++m.Level;
    if (m.Level > 0) {
      AtomicStore(ScriptRuns, uint8_t(1));
      m.State = 0x40;
    }
  }
  return true;
}

bool DrawTitleAnimations() {
  if (!FrameBuffer || !LayerImage0 || !LayerMask0) return true;
  for (TitleAnimeRecord& t : TitleAnime) {
    if (t.State & 1) {
      const int f = std::clamp(t.FrameIndex, 0, kTitleAnimeFrames - 1);
      const TitleAnimeFrame& fr = t.Frames[f];
      const int64_t tick = t.Tick;
      // The position is worked out from the start each time: X 100 with StepX -2 at tick 5 gives
      // 90. The picture changes every second tick, so CyclePhase 7 is picture 3.
      DrawSheetPiece(int64_t(fr.X) + tick * fr.StepX, int64_t(fr.Y) + tick * fr.StepY,
                     int64_t(fr.SourceX) + int64_t(t.CyclePhase / 2) * t.CycleStep, fr.SourceY, fr.Width, fr.Height,
                     255);
      ++t.Tick;
      // The picture cycle runs apart from the movement frames and is not reset when one ends or
      // when the animation starts again.
      if (t.CycleLength > 0) t.CyclePhase = int32_t((int64_t(t.CyclePhase) + 1) % (2 * int64_t(t.CycleLength)));
      if (t.Tick >= fr.Ticks) {
        t.Tick = 0;
        ++t.FrameIndex;
        // The smaller of the count and the array size ends the run. State 2 then draws nothing
        // until PauseTicks have passed, after which the run starts at frame 0.
        if (t.FrameIndex >= std::min(t.FrameCount, kTitleAnimeFrames)) {
          t.State = 2;
          t.Tick = 0;
        }
      }
    } else if (t.State & 2) {
      ++t.Tick;
      if (t.Tick >= t.PauseTicks) {
        t.State = 1;
        t.FrameIndex = 0;
        t.Tick = 0;
      }
    }
  }
  return true;
}
