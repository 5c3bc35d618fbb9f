// The backlog screen: a ring of five laid-out rows over a snapshot of the game screen.
#include "screens/backlog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/compositor.h"
#include "core/blend.h"
#include "core/compositor_blit.h"
#include "core/compositor_internal.h"
#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "input/pointer_input.h"
#include "platform/window.h"
#include "scene/message_text.h"
#include "scene/name_plate.h"
#include "scene/transition.h"
#include "screens/screen_pieces.h"
#include "script/picture_font.h"
#include "state/message.h"
#include "state/modes.h"
#include "state/settings.h"

namespace {

// Shows past messages as rows over a still copy of the game screen. SetupBacklog allocates the
// buffers and sets the row count, OpenBacklog saves the mode, frame and prepared text, lays out
// the newest records and switches GameMode, and CloseBacklog puts mode and text back. Record 1 is
// the newest, slot 0 is the bottom row on screen, and RingRowOfSlot turns a slot into the ring row
// that holds its layout. Scrolling can therefore lay out one new record and move RingStart, while
// hover, click and drawing work from the same B and Buf.
BacklogStateRecord& B = BacklogState;
BacklogBuffersRecord& Buf = BacklogBuffers;

constexpr int kRowCells = 78;  // three lines of 26
constexpr int kCellsPerRow = 26;

bool HasText(int r) { return r > 0 && r < kMessageHistorySize && MessageHistory[r].Text[0] != 0; }

// Three bytes a pixel for the plate size now in force, or 0 for a size outside 1 to 4096 on either
// side. The cap keeps the product at 4096 * 4096 * 3 = 50331648 at most, which fits the int32_t
// casts made on it.
size_t PlateBytesNow() {
  const NameWindowSettingsRecord& n = NameWindowSettings;
  if (n.PlateWidth <= 0 || n.PlateHeight <= 0 || n.PlateWidth > 4096 || n.PlateHeight > 4096) return 0;
  return size_t(n.PlateWidth) * size_t(n.PlateHeight) * 3;
}

// The plate pairs, grown to the largest plate so far.
void EnsurePlates() {
  const size_t bytes = PlateBytesNow();
  // A smaller or invalid plate size returns here, so the buffers do not shrink. Growing drops the
  // plates already loaded, which is why OpenBacklog calls this before it lays out the rows.
  if (bytes <= size_t(Buf.PlateBytes)) return;
  for (int i = 0; i < kBacklogRingRows; ++i) {
    std::free(Buf.PlateColour[i]);
    std::free(Buf.PlateMask[i]);
    Buf.PlateColour[i] = static_cast<uint8_t*>(std::calloc(bytes, 1));
    Buf.PlateMask[i] = static_cast<uint8_t*>(std::calloc(bytes, 1));
  }
  Buf.PlateBytes = int32_t(bytes);
}

bool Allocated() { return Buf.Snapshot != nullptr; }

void Allocate() {
  if (Allocated()) return;
  const size_t screen = size_t(ScreenWidth) * size_t(ScreenHeight) * 3 + 9;
  Buf.Snapshot = static_cast<uint8_t*>(std::calloc(screen, 1));
  Buf.Background = static_cast<uint8_t*>(std::calloc(screen, 1));
  Buf.BackgroundMask = static_cast<uint8_t*>(std::calloc(screen, 1));
  Buf.TextColour = static_cast<uint8_t*>(std::calloc(GlyphBufferSize(), 1));
  for (uint8_t*& p : Buf.RowText) p = static_cast<uint8_t*>(std::calloc(GlyphBufferSize(), 1));
  EnsurePlates();
}

void ResetView() {
  std::memset(B.Ring, 0, sizeof B.Ring);
  B.Top = 1;
  B.RingStart = 0;
  B.Position = 0;
  B.VoiceHover = -1;
  B.Dragging = 0;
  B.LastDragY = INT32_MIN;
  B.HighlightShown = 0;
}

// Record r laid out into ring row `row`.
void LayOutRow(int row, int r) {
  BacklogRowRecord& out = B.Ring[row];
  // Cleared ahead of the checks, so an empty record leaves no cells, name or voice behind and
  // DrawBacklog skips all three for this row.
  out = {};
  if (!HasText(r) || !Buf.RowText[row]) return;
  const MessageRecord& m = MessageHistory[r];
  char text[sizeof m.Text];
  std::memcpy(text, m.Text, sizeof text);
  text[sizeof text - 1] = 0;
  out.CellCount = std::clamp(RenderMessage(text, Buf.RowText[row], true, 0, 0), 0, kRowCells);
  char prepared[kPreparedBytes];
  TakePreparedMessage(prepared, sizeof prepared);
  std::memcpy(out.Prepared, prepared, kBacklogPreparedBytes - 1);
  out.Prepared[kBacklogPreparedBytes - 1] = 0;
  out.NameIndex = m.NameIndex;
  // The plate size can change after the buffers were made, so the load is skipped when the present
  // size needs more than PlateBytes. DrawPlate repeats the test before it reads them.
  if (m.NameIndex != 0 && Buf.PlateColour[row] && Buf.PlateBytes >= int32_t(PlateBytesNow()) && PlateBytesNow() > 0)
    LoadNameImageInto(m.NameIndex, Buf.PlateColour[row], Buf.PlateMask[row]);
  out.VoiceChannel = m.VoiceChannel;
  out.VoiceNumber = m.VoiceNumber;
}

// With five rows and RingStart 3, slot 0 is row 3 and slot 4 is (3 + 4) % 5 = 2. Zero rows would
// divide by zero, so that case returns 0.
int RingRowOfSlot(int slot) { return B.Rows > 0 ? (B.RingStart + slot) % B.Rows : 0; }

// Exclusive at both ends, logical coordinates scaled by s.
bool Between(int v, int lo, int hi, float s) { return v > lo * s && v < hi * s; }
bool In(int x, int y, int x0, int x1, int y0, int y1, float s) {
  return Between(x, x0, x1, s) && Between(y, y0, y1, s);
}

int SlotIconUnder(int x, int y, float s) {
  for (int i = 0; i < B.Rows; ++i)
    if (In(x, y, 129, 161, 659 - 150 * i, 691 - 150 * i, s)) return i;
  return -1;
}

int KnobTop() { return 606 - int(std::floor(B.Position * B.Step)); }

void Highlight(int x, int y, int sx, int sy, int w, int h) {
  B.HighlightX = x;
  B.HighlightY = y;
  B.HighlightSourceX = sx;
  B.HighlightSourceY = sy;
  B.HighlightWidth = w;
  B.HighlightHeight = h;
  B.HighlightShown = 1;
}

// Drawing.
BlitPlane Frame() { return {FrameBuffer, ScreenWidth, ScreenHeight}; }

void DrawCell(int row, int line, int column, int x, int top, bool shadow) {
  const ScreenMetricsRecord& m = ScreenMetrics;
  const int n = m.LinePitch, g = m.GlyphRows;
  const int w = column == kCellsPerRow - 1 ? 2 * n : n;
  const BlitPlane coverage{Buf.RowText[row], kGlyphLayerWidth, kGlyphLayerHeight};
  const BlitPlane colour{Buf.TextColour, kGlyphLayerWidth, kGlyphLayerHeight};
  const BlitRows cell{column * n, line * n, 1};
  // Frame rows are stored bottom first and glyph rows top first, hence the row step of -1 for the
  // frame against 1 for the cell in the blends.
  const int top_row = ScreenHeight - 1 - top;
  if (shadow && LayerImage0) {
    const bool w800 = ScreenWidth == 800;
    const int sx = w800 ? ScreenWidth - 64 : 440, sy = w800 ? 31 : 172;
    // The shadow goes one pixel right and one down, and is drawn first so that the text covers it.
    // Its colour comes from a single sheet row, reused for each glyph row through the step of 0.
    BlendRect(Frame(), {x + 1, top_row - 1, -1}, {LayerImage0, ScreenWidth, ScreenHeight},
              {sx, ScreenHeight - 1 - sy, 0}, &coverage, cell, w, g, 255);
  }
  BlendRect(Frame(), {x, top_row, -1}, colour, cell, &coverage, cell, w, g, 255);
}

bool IsPictureFontCell(const BacklogRowRecord& r, int c) {
  PictureFontPiece p;
  return FindPictureFontPiece(uint8_t(r.Prepared[2 * c]), uint8_t(r.Prepared[2 * c + 1]), &p);
}

// Cells [first, end) of one line as DrawCell draws them, each cell's shadow and text in one
// call apiece. False, with nothing drawn, when a cell is a picture-font piece or would be
// clipped: DrawCell draws those.
bool DrawLineFast(int row, int line, int first, int end, int top, bool shadow) {
  const BacklogRowRecord& r = B.Ring[row];
  const ScreenMetricsRecord& m = ScreenMetrics;
  const int n = m.LinePitch, g = m.GlyphRows;
  // A pitch divisible by 8 makes the byte count, three times the cell width, divisible by 8 as
  // well. DrawSnapshotAndBackground also hands BlendRowsMasked a length rounded to 8 bytes.
  if (n <= 0 || n % 8 != 0 || g <= 0 || line * n + g > kGlyphLayerHeight) return false;
  shadow = shadow && LayerImage0;
  const bool w800 = ScreenWidth == 800;
  const int sx = w800 ? ScreenWidth - 64 : 440, sy = w800 ? 31 : 172;
  const int top_row = ScreenHeight - 1 - top;
  if (top_row >= ScreenHeight || top_row - g < 0) return false;
  if (!Buf.RowText[row] || !Buf.TextColour || (shadow && (sx < 0 || sy < 0 || sy >= ScreenHeight))) return false;
  // The whole line is checked before a cell is drawn. After false DrawRowText draws the line again
  // with DrawCell, and cells already blended here would be blended twice.
  for (int c = first; c < end; ++c) {
    const int column = c % kCellsPerRow, x = m.TextOriginX + column * m.CharAdvance;
    const int w = column == kCellsPerRow - 1 ? 2 * n : n;
    if (IsPictureFontCell(r, c) || x < 0 || x + 1 + w > ScreenWidth || column * n + w > kGlyphLayerWidth) return false;
    if (shadow && sx + w > ScreenWidth) return false;
  }
  const uint8_t* shade = shadow ? LayerImage0 + (size_t(ScreenHeight - 1 - sy) * ScreenWidth + sx) * 3 : nullptr;
  const ptrdiff_t pitch = ptrdiff_t(kGlyphLayerWidth) * 3, frame_pitch = ptrdiff_t(ScreenWidth) * 3;
  for (int c = first; c < end; ++c) {
    const int column = c % kCellsPerRow, x = m.TextOriginX + column * m.CharAdvance;
    const int bytes = (column == kCellsPerRow - 1 ? 2 * n : n) * 3;
    const size_t at = size_t(line * n) * pitch + size_t(column) * n * 3;
    const uint8_t* cover = Buf.RowText[row] + at;
    if (shadow)
      BlendRowsMasked(FrameBuffer + (top_row - 1) * frame_pitch + (x + 1) * 3, -frame_pitch, shade, 0, cover, pitch,
                      bytes, g, 255);
    BlendRowsMasked(FrameBuffer + top_row * frame_pitch + x * 3, -frame_pitch, Buf.TextColour + at, pitch, cover, pitch,
                    bytes, g, 255);
  }
  return true;
}

void DrawRowText(int slot, int row) {
  const BacklogRowRecord& r = B.Ring[row];
  const ScreenMetricsRecord& m = ScreenMetrics;
  const int distance = m.LinePitch + m.ExtraLineGap;
  const bool shadow = TextShadow != 0;
  // Cells whose two bytes lie inside the prepared text.
  const int count = std::min({r.CellCount, kRowCells, (kBacklogPreparedBytes - 2) / 2});
  for (int first = 0; first < count; first += kCellsPerRow) {
    const int line = first / kCellsPerRow, end = std::min(count, first + kCellsPerRow);
    const int cell_top = 676 - m.GlyphRows - 150 * slot + line * distance;
    if (DrawLineFast(row, line, first, end, cell_top, shadow)) continue;
    for (int c = first; c < end; ++c) {
      const int column = c % kCellsPerRow;
      const int x = m.TextOriginX + column * m.CharAdvance;
      PictureFontPiece p;
      if (FindPictureFontPiece(uint8_t(r.Prepared[2 * c]), uint8_t(r.Prepared[2 * c + 1]), &p)) {
        if (PicFontImage && PicFontMask) {
          const int top = 643 - 150 * slot + line * distance;
          DrawPieceInto(FrameBuffer, ScreenWidth, ScreenHeight, PicFontImage, PicFontMask, kPicFontWidth,
                        kPicFontHeight, x, top, int64_t(PicFontParams[0]) + p.column,
                        int64_t(PicFontParams[1]) + p.row, p.width, 24, std::clamp(Rec(kRecText).Level, 0, 255));
        }
        // In the last column the double-width glyph cell is drawn as well as the piece. Its shadow
        // needs TextShadow equal to 1 and Ctrl up, a narrower test than the one used for the other
        // cells.
        if (column == kCellsPerRow - 1) DrawCell(row, line, column, x, cell_top, TextShadow == 1 && !IsKeyDown(Key::Ctrl));
        continue;
      }
      DrawCell(row, line, column, x, cell_top, shadow);
    }
  }
}

// The snapshot with the background over it, a row at a time while the row is in the cache.
void DrawSnapshotAndBackground() {
  const size_t row_bytes = size_t(ScreenWidth) * 3, fast = row_bytes / 8 * 8;
  for (int y = 0; y < ScreenHeight; ++y) {
    const size_t at = size_t(ScreenHeight - 1 - y) * row_bytes;
    uint8_t* out = FrameBuffer + at;
    std::memcpy(out, Buf.Snapshot + at, row_bytes);
    if (!Buf.Background) continue;
    if (!Buf.BackgroundMask) {
      DrawScreenPiece(FrameBuffer, Buf.Background, nullptr, 0, y, 0, y, ScreenWidth, 1, 255);
      continue;
    }
    const uint8_t *s = Buf.Background + at, *m = Buf.BackgroundMask + at;
    // The byte loop finishes what lies past the last full group of 8. A non-zero return sets done
    // to 0, so the loop then blends the entire row itself.
    const size_t done = fast > 0 && BlendRowsMasked(out, 0, s, 0, m, 0, int(fast), 1, 255) == 0 ? fast : 0;
    for (size_t i = done; i < row_bytes; ++i) out[i] = BlendStep(out[i], BlendStep(out[i], s[i], m[i]), 255);
  }
  const size_t frame = row_bytes * size_t(ScreenHeight);
  std::memcpy(FrameBuffer + frame, Buf.Snapshot + frame, ScreenBufferSize() - frame);
}

void DrawPlate(int slot, int row) {
  const NameWindowSettingsRecord& n = NameWindowSettings;
  if (B.Ring[row].NameIndex == 0 || !Buf.PlateColour[row] || Buf.PlateBytes < int32_t(PlateBytesNow()) ||
      PlateBytesNow() == 0)
    return;
  const int w = std::clamp(B.PlateWidth, 0, n.PlateWidth), h = std::clamp(B.PlateRows, 0, n.PlateHeight);
  // The lowest h rows of the plate are shown. With PlateHeight 40, PlateRows 30 and slot 0, h is
  // 30 and bottom is 644, so plate rows from 10 on land on screen rows 615 to 644.
  const int bottom = 674 - 150 * slot - B.PlateRows;
  DrawPieceInto(FrameBuffer, ScreenWidth, ScreenHeight, Buf.PlateColour[row], Buf.PlateMask[row], n.PlateWidth,
                n.PlateHeight, n.PlateX, bottom - h + 1, 0, n.PlateHeight - h, w, h, 255);
}

}  // namespace

void SetupBacklog(int picture, int, int, int plate_width, int plate_rows) {
  B.Enabled = FullLogEnabled != 0 ? 1 : 0;
  ResetView();
  Allocate();
  if (Buf.Background && Buf.BackgroundMask)
    LoadRgbaImage(picture, Buf.Background, Buf.BackgroundMask, ScreenWidth, ScreenHeight);
  B.PlateWidth = std::max(plate_width, 0);
  B.PlateRows = std::max(plate_rows, 0);
  // Other screen widths get zero rows: ScrollBacklog returns at once, no voice icon can be hit and
  // DrawBacklog draws no messages.
  B.Rows = ScreenWidth == 1024 ? kBacklogRingRows : 0;
  B.RowHeight = ScreenWidth == 1024 ? 150 : 0;
}

void FreeBacklog() {
  for (uint8_t** p : {&Buf.Snapshot, &Buf.Background, &Buf.BackgroundMask, &Buf.TextColour}) {
    std::free(*p);
    *p = nullptr;
  }
  for (int i = 0; i < kBacklogRingRows; ++i) {
    std::free(Buf.RowText[i]);
    std::free(Buf.PlateColour[i]);
    std::free(Buf.PlateMask[i]);
    Buf.RowText[i] = Buf.PlateColour[i] = Buf.PlateMask[i] = nullptr;
  }
  // Must go to 0 together with the plates, or EnsurePlates would take the freed buffers as still
  // large enough.
  Buf.PlateBytes = 0;
}

bool IsBacklogEnabled() { return B.Enabled != 0 && Allocated(); }
void SetBacklogEnabled(bool on) { B.Enabled = on ? 1 : 0; }

bool OpenBacklog() {
  if (!IsBacklogEnabled() || !HasText(1)) return false;
  const int32_t mode = GameMode;
  switch (mode) {
    case kModeStory:
    case kModeReplay:
      // Returns true without opening while ClickWaitCount is 0, so true alone does not tell a
      // caller that GameMode has changed.
      if (ClickWaitCount == 0) return true;
      break;
    case kModeHistory:
    case kModeChoice:
    case kModeChoice2:
    case kModeChoice3:
    case kModeSingleChoice:
    case kModeCustomSelect:
      break;
    default:
      return false;
  }
  SceneLockGuard lock;
  AutoFlag = 0;
  // Saved before LayOutRow runs old messages through the renderer, so that CloseBacklog can put
  // back the lines prepared for the game screen.
  std::memcpy(Buf.SavedPrepared, PreparedLines, sizeof Buf.SavedPrepared);
  ComposeBackgroundLayers();
  if (FrameBuffer) std::memcpy(Buf.Snapshot, FrameBuffer, ScreenBufferSize());
  ResetView();
  std::memset(Buf.TextColour, 255, GlyphBufferSize());
  EnsurePlates();
  for (int i = 0; i < B.Rows; ++i) LayOutRow(i, i + 1);
  B.Count = 0;
  for (int r = 1; r < kBacklogLastRecord; ++r)
    if (HasText(r)) ++B.Count;
  // Knob pixels per record over a travel of 512, cut to thousandths. Thirteen records leave 8
  // positions and a step of 64; with five or fewer there is nothing to scroll and the step is a
  // fixed 4.
  B.Step = B.Count > 5 ? float(512000 / (B.Count - 5)) / 1000.0f : 4.0f;
  B.ReturnMode = mode;
  GameMode = kModeBacklog;
  return true;
}

bool CloseBacklog() {
  GameMode = B.ReturnMode;
  std::memcpy(PreparedLines, Buf.SavedPrepared, sizeof Buf.SavedPrepared);
  B.HighlightShown = 0;
  B.Dragging = 0;
  return true;
}

void ScrollBacklog(int step) {
  if (B.Rows <= 0 || !Allocated()) return;
  SceneLockGuard lock;
  if (step > 0) {
    const int r = B.Top + B.Rows;
    if (r >= kBacklogLastRecord || !HasText(r)) return;
    ++B.Top;
    // The row of the newest message shown is reused before RingStart moves past it. From Top 1 and
    // RingStart 0 with five rows, record 6 goes into row 0, RingStart becomes 1, and slot 4 now
    // maps to row 0.
    LayOutRow(B.RingStart, r);
    B.RingStart = (B.RingStart + 1) % B.Rows;
    ++B.Position;
  } else if (step < 0) {
    const int r = B.Top - 1;
    if (r <= 0 || !HasText(r)) return;
    // Going newer moves RingStart back first, so the row that was the top slot becomes slot 0 and
    // takes the newer record.
    B.RingStart = B.RingStart == 0 ? B.Rows - 1 : B.RingStart - 1;
    B.Top = r;
    LayOutRow(B.RingStart, r);
    --B.Position;
  }
}

void ClickBacklog(int x, int y, float s) {
  const int slot = SlotIconUnder(x, y, s);
  if (slot >= 0) {
    const BacklogRowRecord& r = B.Ring[RingRowOfSlot(slot)];
    ReplayVoice(r.VoiceChannel, r.VoiceNumber);
    return;
  }
  if (Between(x, 857, 889, s)) {
    int n = 0;
    if (Between(y, 58, 90, s)) n = 1;
    else if (Between(y, 26, 58, s)) n = 5;
    else if (Between(y, 678, 710, s)) n = -1;
    else if (Between(y, 710, 742, s)) n = -5;
    for (int i = 0; i < std::abs(n); ++i) ScrollBacklog(n > 0 ? 1 : -1);
    if (n != 0) return;
  }
  if (In(x, y, 936, 1000, 672, 736, s)) CloseBacklog();
}

void HoverBacklog(int x, int y, float s) {
  B.HighlightShown = 0;
  if (Between(x, 857, 889, s)) {
    if (Between(y, 58, 90, s)) Highlight(857, 58, 0, 369, 32, 32);
    else if (Between(y, 26, 58, s)) Highlight(857, 26, 0, 337, 32, 32);
    else if (Between(y, 678, 710, s)) Highlight(857, 678, 32, 337, 32, 32);
    else if (Between(y, 710, 742, s)) Highlight(857, 710, 32, 369, 32, 32);
  }
  if (In(x, y, 936, 1000, 672, 736, s)) Highlight(936, 672, 960, 153, 64, 64);
  // A drag that has begun goes on outside the track, until a call finds the button up.
  if (B.Dragging || In(x, y, 861, 885, 94, 674, s)) {
    if (IsLeftButtonDown()) {
      const int p = s > 0 ? int(std::floor(y / s)) : y;
      if (p != B.LastDragY && B.Step > 0) {
        B.Dragging = 1;
        B.LastDragY = p;
        // k is the middle of the knob, 34 below its top. With Step 64 at Position 0 it is 640, so
        // a pointer at 500 gives int(140 / 64) = 2 scrolls towards older records.
        const double k = 640 - std::floor(B.Position * B.Step), step = B.Step;
        if (p < k - step / 2) {
          const int n = int((k - p) / step);
          for (int i = 0; i < n; ++i) ScrollBacklog(1);
        } else if (p > k + step / 2) {
          const int n = int((p - k) / step);
          for (int i = 0; i < n; ++i) ScrollBacklog(-1);
        }
      }
    } else {
      B.Dragging = 0;
      B.LastDragY = INT32_MIN;
    }
  }
  const int slot = SlotIconUnder(x, y, s);
  // Worked out after the drag, which may have moved RingStart. The ring row is stored, not the
  // slot, because DrawBacklog compares it with the row it is drawing.
  B.VoiceHover = slot >= 0 ? RingRowOfSlot(slot) : -1;
}

void DrawBacklog() {
  if (!FrameBuffer || !Allocated()) return;
  DrawSnapshotAndBackground();
  for (int i = 0; i < B.Rows; ++i) {
    const int row = RingRowOfSlot(i);
    const BacklogRowRecord& r = B.Ring[row];
    if (r.CellCount != 0) DrawRowText(i, row);
    DrawPlate(i, row);
    if (r.VoiceNumber != 0 && LayerImage0)
      DrawScreenPiece(FrameBuffer, LayerImage0, LayerMask0, 129, 659 - 150 * i, 68, B.VoiceHover == row ? 369 : 337,
                      32, 32, 255);
  }
  if (B.Count > 5 && LayerImage0) {
    // The oldest position is pinned to 94 because the cut step can fall short: twelve records give
    // 73.142, and 606 - floor(7 * 73.142) would be 95.
    const int top = B.Position >= B.Count - 5 ? 94 : KnobTop();
    DrawScreenPiece(FrameBuffer, LayerImage0, LayerMask0, 861, top, 0, 406, 24, 68, 255);
  }
  if (B.HighlightShown && LayerImage0)
    DrawScreenPiece(FrameBuffer, LayerImage0, LayerMask0, B.HighlightX, B.HighlightY, B.HighlightSourceX,
                    B.HighlightSourceY, B.HighlightWidth, B.HighlightHeight, 255);
}
