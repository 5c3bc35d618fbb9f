// The post-effects of the scene frame, the overlay and free parts, the stored parts, the
// bakes into the background and the pictures of the parts commands.
#include "core/post_effects.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/baked_objects.h"
#include "core/blend.h"
#include "core/compositor.h"
#include "core/compositor_internal.h"
#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "state/system_info.h"
#include "platform/window.h"
#include "state/message.h"
#include "state/settings.h"
#include "state/transitions.h"

namespace {

// Rows are packed three-byte pixels with no padding, so a row of 800 pixels takes 2400 bytes.
size_t RowBytes() { return size_t(ScreenWidth) * 3; }

// The frame moved in place: its buffer rows up by `up` (negative: down), then each row
// right by `dx` (negative: left); what comes in is black.
void ShiftFrame(int up, int dx) {
  // Buffer rows run bottom-up, so moving them to higher addresses lifts the picture. With 600 rows
  // and `up` 8, rows 0 to 591 land on 8 to 599 and rows 0 to 7 turn black. Source and target
  // overlap, hence memmove, and the clearing has to follow the move or it would wipe rows still to
  // be copied. A shift of the full height or more leaves the frame black.
  const int w = ScreenWidth, h = ScreenHeight;
  const size_t row = RowBytes();
  const int a = std::min(std::abs(up), h);
  if (a > 0) {
    const size_t kept = size_t(h - a) * row, gap = size_t(a) * row;
    if (up > 0) {
      std::memmove(FrameBuffer + gap, FrameBuffer, kept);
      std::memset(FrameBuffer, 0, gap);
    } else {
      std::memmove(FrameBuffer, FrameBuffer + gap, kept);
      std::memset(FrameBuffer + kept, 0, gap);
    }
  }
  const int b = std::min(std::abs(dx), w);
  if (b == 0) return;
  const size_t kept = size_t(w - b) * 3, gap = size_t(b) * 3;
  // Rows that only hold black need no move.
  const int first = up > 0 ? a : 0, last = up < 0 ? h - a : h;
  for (int y = first; y < last; ++y) {
    uint8_t* r = FrameBuffer + size_t(y) * row;
    if (dx > 0) {
      std::memmove(r + gap, r, kept);
      std::memset(r, 0, gap);
    } else {
      std::memmove(r, r + gap, kept);
      std::memset(r + kept, 0, gap);
    }
  }
}

void Negative() {
  uint8_t* p = FrameBuffer;
  const size_t n = size_t(ScreenWidth) * size_t(ScreenHeight) * 3;
  size_t i = 0;
  // Inverts eight bytes at a time; memcpy lets the pointer have any alignment. The loop below
  // takes the remaining zero to seven bytes.
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    v = ~v;
    std::memcpy(p + i, &v, 8);
  }
  for (; i < n; ++i) p[i] = uint8_t(~p[i]);
}

BlitPlane DibPlane() { return {DibBits, ScreenWidth, ScreenHeight}; }

// The source corner comes before the size here, as in CopyRect. Picture and mask are read at the
// same place of layer 0.
void SnapshotSheetRect(int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w, int64_t h, int level) {
  const BlitPlane mask = ScreenPlane(LayerMask0);
  CopyRect(DibPlane(), dx, dy, ScreenPlane(LayerImage0), &mask, sx, sy, w, h, level);
}

// Step 4 of the snapshot: the revealed cells of the message text.
void SnapshotText() {
  const TransitionRecord& text = Rec(kRecText);
  if (!GlyphBuffer || !GlyphMask || !LayerImage0) return;
  // Rate holds the number of revealed cells and Level their opacity.
  const int cells = std::clamp(text.Rate, 0, 256);
  const int level = std::clamp(text.Level, 0, 255);
  const bool shadow = TextShadow == 1 && !IsKeyDown(Key::Ctrl);
  // The shadow takes its colours from the bottom row of layer 0, starting at pixel 608, and its
  // shape from the glyph mask.
  const uint8_t* shade = LayerImage0 + 608 * 3;
  for (int i = 0; i < cells; ++i) {
    const int p = i / 26, q = i % 26;
    const int w = q == 25 ? 48 : 24;
    if (24 * q + w > kGlyphLayerWidth || 24 * p + 21 > kGlyphLayerHeight) continue;
    for (int j = 0; j <= 20; ++j) {
      // Glyph rows counted from the top of the layer, which is stored bottom-up.
      const size_t g = (size_t(kGlyphLayerHeight - 1 - (24 * p + j)) * kGlyphLayerWidth + size_t(24 * q)) * 3;
      const int row = 89 - j - 24 * p;
      // The shadow lies one pixel right of and one row below the glyph, and is drawn first so that
      // the glyph row covers it.
      if (shadow && row - 1 >= 0 && row - 1 < ScreenHeight && 60 + 20 * q + w <= ScreenWidth)
        BlendSpanMasked(DibBits + (size_t(row - 1) * ScreenWidth + size_t(60 + 20 * q)) * 3, shade, GlyphMask + g,
                        w * 3, level);
      if (row >= 0 && row < ScreenHeight && 59 + 20 * q + w <= ScreenWidth)
        BlendSpanMasked(DibBits + (size_t(row) * ScreenWidth + size_t(59 + 20 * q)) * 3, GlyphBuffer + g,
                        GlyphMask + g, w * 3, level);
    }
  }
}

}  // namespace

// X is the shake's strength in pixels and Rate counts its steps, one per call. Any shake bit takes
// precedence over the negative, which leaves the counter alone.
bool ApplyScreenEffects() {
  TransitionRecord& r = Rec(kRecTimedEffect);
  const int32_t s = r.State;
  if (!(s & 0xF000000) || !FrameBuffer) return true;
  if (!(s & 0x7000000)) {
    Negative();
    return true;
  }
  const int w = ScreenWidth, h = ScreenHeight;
  const uint32_t c = uint32_t(r.Rate);
  const int32_t raw = std::max(r.X, 0);
  if (s & 0x1000000) {
    // Buffer rows count upward: the picture moved down on screen moves its rows down.
    const int a = std::min<int32_t>(raw, h);
    // Up to 8 pixels the cycle is down, rest, up, rest; stronger shakes drop the second rest. At
    // strength 10, steps 0, 1 and 2 move the picture 10 down, not at all and 10 up.
    const uint32_t p = raw > 8 ? c % 3 : c % 4;
    ShiftFrame(p == 0 ? -a : p == 2 ? a : 0, 0);
  } else if (s & 0x2000000) {
    const int a = std::min<int32_t>(raw, w);
    const uint32_t p = raw > 8 ? c % 3 : c % 4;
    ShiftFrame(0, p == 0 ? a : p == 2 ? -a : 0);
  } else {
    const int a = std::min<int32_t>(raw, h);
    int32_t q = int32_t(c % 4);
    // A shake restarted on the phase drawn last would show no jump, so its sideways direction is
    // flipped: phase 0 after phase 0 becomes 2, up and left.
    if (q == LastShakePhase) q = (q + 2) % 4;
    // 0 up and right, 1 down and right, 2 up and left, 3 down and left.
    ShiftFrame(q == 0 || q == 2 ? a : -a, q < 2 ? std::min<int32_t>(raw, w) : -std::min<int32_t>(raw, w));
    LastShakePhase = q;
  }
  // The count is kept unsigned while adding, so it wraps instead of overflowing.
  r.Rate = int32_t(c + 1);
  return true;
}

bool DrawOverlayPart() {
  const TransitionRecord& r = Rec(kRecObjectPart);
  if (!ObjectPartImage || !ObjectPartMask || GameMode == kModeHistory) return true;
  // In these records Width and the height side give the source corner, while SourceX and SourceY
  // hold the size. For a 300-row picture with SourceY 100, copying starts at buffer row 200, which
  // selects the top 100 rows.
  const BlitPlane image{ObjectPartImage, ObjectPartWidth, ObjectPartHeight};
  const BlitPlane mask{ObjectPartMask, ObjectPartWidth, ObjectPartHeight};
  // The picture's top row is its last buffer row.
  CopyRect(FramePlane(), r.X, r.Y, image, &mask, r.Width, int64_t(ObjectPartHeight) - r.SourceY, r.SourceX,
           r.SourceY, r.Level);
  return true;
}

void DrawFreePart() {
  const TransitionRecord& space = Overlay(kOvlFreeParts);
  if (space.State == 0 || !FreeSpaceImage || !FreeSpaceMask) return;
  const BlitPlane image{FreeSpaceImage, FreeSpaceWidth, FreeSpaceHeight};
  const BlitPlane mask{FreeSpaceMask, FreeSpaceWidth, FreeSpaceHeight};
  // Width and Height are the source corner and SourceX and SourceY the size; unlike the object
  // part, the source row is used as stored.
  CopyRect(FramePlane(), space.X, space.Y, image, &mask, space.Width, space.Height, space.SourceX, space.SourceY,
           space.Level);
}

bool DrawPartRecords(uint8_t* destination, int count) {
  if (!destination || !LayerImage0 || !LayerMask0) return true;
  const BlitPlane dst = ScreenPlane(destination);
  const BlitPlane mask = ScreenPlane(LayerMask0);
  const int n = std::clamp(count, 0, kScreenObjectCount);
  for (int i = 0; i < n; ++i) {
    // Part records use their field names literally: SourceX and SourceY are the corner, Width and
    // Height the size. Later entries are drawn over earlier ones.
    const PartRecord& p = BakedObjectTable[i];
    if (p.Kind == 0) continue;
    CopyRect(dst, p.X, p.Y, ScreenPlane(LayerImage0), &mask, p.SourceX, p.SourceY, p.Width, p.Height, 255);
  }
  return true;
}

bool BakeChoiceButtons(int n) {
  if (!BackGroundBuffer || !NextBackGroundBuffer) return true;
  const int bytes = ScreenWidth * ScreenHeight * 3;
  // The next background serves as the work buffer, so its former contents are lost. The finished
  // picture goes back to the current background at the end.
  BlendSpan(NextBackGroundBuffer, BackGroundBuffer, bytes, 255);
  if (LayerImage0 && LayerMask0) {
    const BlitPlane dst = ScreenPlane(NextBackGroundBuffer);
    const BlitPlane mask = ScreenPlane(LayerMask0);
    const int count = std::clamp(n, 0, kScreenObjectCount);
    for (int i = 0; i < count; ++i) {
      const PartRecord& p = ScreenObjectTable[i];
      CopyRect(dst, p.X, p.Y, ScreenPlane(LayerImage0), &mask, p.SourceX, p.SourceY, p.Width, p.Height, 255);
    }
  }
  BlendSpan(BackGroundBuffer, NextBackGroundBuffer, bytes, 255);
  return true;
}

bool BakeScreenOverlay() {
  const TransitionRecord& r = Rec(kRecSlideshow);
  if (!BackGroundBuffer || !LayerImage1) return true;
  const int bytes = ScreenWidth * ScreenHeight * 3;
  // The 0x22 bits blend the whole layer at the record's level and win over 0x10, which lays it on
  // through its mask at full level.
  if (r.State & 0x22) {
    const int level = std::clamp(r.Level, 0, 255);
    if (level > 0) BlendSpan(BackGroundBuffer, LayerImage1, bytes, level);
  } else if ((r.State & 0x10) && LayerMask1) {
    BlendSpanMasked(BackGroundBuffer, LayerImage1, LayerMask1, bytes, 255);
  }
  return true;
}

bool AllocateSpriteExBuffers() {
  // The scene lock keeps other holders from using a buffer between its release and its
  // replacement.
  SceneLockGuard lock;
  const size_t bytes = size_t(ScreenWidth) * size_t(ScreenHeight) * 3;
  for (uint8_t*& p : SpriteExImages) {
    delete[] p;
    p = new uint8_t[bytes]();
  }
  SpriteExWidth = ScreenWidth;
  SpriteExHeight = ScreenHeight;
  return true;
}

bool AllocateFreeSpace(int32_t w, int32_t h) {
  SceneLockGuard lock;
  delete[] FreeSpaceImage;
  delete[] FreeSpaceMask;
  // Pointers and sizes are cleared before the check, so a refused size leaves no free space and
  // DrawFreePart draws nothing. The result is true even then.
  FreeSpaceImage = FreeSpaceMask = nullptr;
  FreeSpaceWidth = FreeSpaceHeight = 0;
  const size_t largest = ArchiveReadBufferSize() / 4;
  if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > largest) return true;
  const size_t bytes = size_t(w) * size_t(h) * 3;
  FreeSpaceImage = new uint8_t[bytes]();
  FreeSpaceMask = new uint8_t[bytes]();
  FreeSpaceWidth = w;
  FreeSpaceHeight = h;
  return true;
}

bool AllocateObjectPart(int32_t w, int32_t h) {
  SceneLockGuard lock;
  delete[] ObjectPartImage;
  delete[] ObjectPartMask;
  ObjectPartImage = ObjectPartMask = nullptr;
  ObjectPartWidth = ObjectPartHeight = 0;
  // The limit is in pixels: a read buffer of 4,000,000 bytes admits 1000 x 1000 but not 1001 x
  // 1000. The product is formed in 64 bits so that large sizes can't wrap past the check.
  const size_t largest = ArchiveReadBufferSize() / 4;
  if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > largest) return false;
  const size_t bytes = size_t(w) * size_t(h) * 3;
  ObjectPartImage = new uint8_t[bytes]();
  ObjectPartMask = new uint8_t[bytes]();
  ObjectPartWidth = w;
  ObjectPartHeight = h;
  return true;
}

void RestorePartPictures() {
  TransitionRecord& part = Rec(kRecObjectPart);
  if (part.State != 0) {
    if (AllocateObjectPart(part.SourceX, part.SourceY)) {
      // The sum is widened because a large Id could overflow an int. An Id out of range loads
      // nothing and leaves the new buffers zeroed.
      const int64_t entry = int64_t(part.Id) + kFirstObjectPicture;
      if (part.Id >= 0 && entry <= INT32_MAX)
        LoadRgbaImage(int(entry), ObjectPartImage, ObjectPartMask, ObjectPartWidth, ObjectPartHeight);
    } else {
      // Without buffers the part is switched off.
      part.State = 0;
    }
  }
  const TransitionRecord& space = Overlay(kOvlFreeParts);
  if (space.State != 0) {
    // An existing free space is kept with its own size; only a missing one is allocated from the
    // record.
    if (!FreeSpaceImage) AllocateFreeSpace(space.SourceX, space.SourceY);
    if (FreeSpaceImage && space.Id >= 0)
      LoadPartsImage(space.Id, FreeSpaceImage, FreeSpaceMask, FreeSpaceWidth, FreeSpaceHeight);
  }
}

void FreePartPictures() {
  SceneLockGuard lock;
  // Nulling the pointers makes a second call harmless and lets the drawing routines return early.
  for (uint8_t** p : {&FreeSpaceImage, &FreeSpaceMask, &ObjectPartImage, &ObjectPartMask}) {
    delete[] *p;
    *p = nullptr;
  }
  for (uint8_t*& p : SpriteExImages) {
    delete[] p;
    p = nullptr;
  }
  FreeSpaceWidth = FreeSpaceHeight = ObjectPartWidth = ObjectPartHeight = 0;
  SpriteExWidth = SpriteExHeight = 0;
}

// Paints back to front: background, window, its controls, name plate, text. A hidden window mode
// leaves only the background.
bool ComposeSaveSnapshot() {
  if (!DibBits || !BackGroundBuffer) return true;
  const int bytes = ScreenWidth * ScreenHeight * 3;
  std::memset(DibBits, 0, 4);
  BlendSpan(DibBits, BackGroundBuffer, bytes, 255);
  const TransitionRecord& window = Rec(kRecWindow);
  const bool shown = GameMode != kModeWindowHidden;
  if (window.State != 0 && shown && LayerImage0 && LayerMask0) {
    const int level = std::clamp(window.Level, 0, 255);
    // The window is taken from the first 100 buffer rows, the bottom of the picture.
    const int rows = std::min(100, int(ScreenHeight));
    if (level > 0) BlendSpanMasked(DibBits, LayerImage0, LayerMask0, rows * ScreenWidth * 3, level);
    TransitionRecord& bar = Rec(kRecButtonBar);
    if (bar.State != 0) {
      // This writes to the live record: the bar takes over the window's opacity.
      bar.Level = window.Level;
      SnapshotSheetRect(bar.X, bar.Y, bar.Width, bar.Height, bar.SourceX, bar.SourceY, bar.Level);
    }
    const MessageRecord& viewed = MessageHistory[std::clamp(int(HistoryCursor), 0, kMessageHistorySize - 1)];
    if (viewed.VoiceNumber != 0) SnapshotSheetRect(580, 353, 208, bar.Height, 24, 24, level);
    const TransitionRecord& icon = WindowIconRecord;
    if (icon.State != 0 && icon.SourceY >= 0) {
      // SourceY gives the icon's width, and its height is one row more. Rate and Level are offsets
      // added to the source x, so a nonzero Level draws a second cell over the first.
      const int64_t rows_shown = int64_t(icon.SourceY) + 1;
      SnapshotSheetRect(icon.X, icon.Y, int64_t(icon.Width) + icon.Rate, icon.Height, icon.SourceY, rows_shown, level);
      if (icon.Level != 0)
        SnapshotSheetRect(icon.X, icon.Y, int64_t(icon.Width) + icon.Level, icon.Height, icon.SourceY, rows_shown,
                          level);
    }
    const TransitionRecord& highlight = Rec(kRecButtonHighlight);
    // The highlight appears only once the window is fully opaque.
    if (highlight.State != 0 && window.Level == 255)
      SnapshotSheetRect(highlight.X, highlight.Y, highlight.Width, highlight.Height, highlight.SourceX,
                        highlight.SourceY, highlight.Level);
  }
  const TransitionRecord& name = Rec(kRecNamePlate);
  if (name.State != 0 && shown)
    SnapshotSheetRect(name.X, name.Y, name.Width, name.Height, name.SourceX, name.SourceY, window.Level);
  if (Rec(kRecText).State != 0 && shown) SnapshotText();
  return true;
}
