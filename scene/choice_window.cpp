// The custom choice window: its definition, its composer, its texts and its hit tests.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/compositor.h"
#include "core/compositor_blit.h"
#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "input/pointer_input.h"
#include "media/sound_dispatcher.h"
#include "scene/choice_window.h"
#include "scene/transition.h"
#include "screens/definition_reader.h"
#include "script/script_store.h"
#include "state/choice.h"
#include "state/script_state.h"

namespace {

// Runs the custom choice window, whose looks, mouse areas and text places come from a definition
// block and whose pictures come from one sheet. Loading clears the tables and fills them through
// the keyword handlers; texts and already-read looks are set after that. DrawChoiceWindow composes
// everything over the scene, with the hover look that HoverChoiceWindowAreas last chose. A click
// on an area moves the script on by the window's number and returns to story or replay. The tables
// are shared state indexed by window number, and number 0 is not used.
constexpr size_t kSheetBytes = size_t(kChoiceSheetWidth) * kChoiceSheetHeight * 3;
constexpr int kTextColorPixels = 1024;
// The texts' layout in WorkBuffer: one 32-row block of the 880-pixel layer per text.
constexpr int kTextBlockRows = 32;
constexpr int kTextCellAdvance = 24;
constexpr int kTextLineStep = 32;
constexpr int kTextCellRows = 31;
constexpr int kTextCells = 26;

// Windows count from 1. Entry 0 of the tables exists but is neither defined nor drawn.
bool WindowIndex(int32_t n) { return n >= 1 && n < kChoiceWindowCount; }

void SetLook(ChoiceWindowRecord& w, const DefinitionArgs& s, int32_t look_flag) {
  w.X = s.a[1];
  w.Y = s.a[2];
  w.Width = s.a[3];
  w.Height = s.a[4];
  w.SourceX = s.a[5];
  w.SourceY = s.a[6];
  w.Enabled = 1;
  w.LookFlag = look_flag;
}

// The table and the flag are template arguments, so that each keyword gets a plain handler of its
// own from one body. A window number out of range is ignored.
template <ChoiceWindowRecord (&Table)[kChoiceWindowCount], int32_t LookFlag>
void ChoiceLook(const DefinitionArgs& s, DefinitionRun&) {
  if (WindowIndex(s.a[0])) SetLook(Table[s.a[0]], s, LookFlag);
}
// Each call takes the first free area of window a[4], so one window can have several. When all are
// in use the new area is dropped.
void MouseArea(const DefinitionArgs& s, DefinitionRun&) {
  if (!WindowIndex(s.a[4])) return;
  for (ChoiceAreaRecord& a : ChoiceMouseOwner[s.a[4]].Areas) {
    if (a.Used) continue;
    a = ChoiceAreaRecord{1, s.a[0], s.a[1], s.a[2], s.a[3], {}};
    return;
  }
}
void SelectFont(const DefinitionArgs& s, DefinitionRun&) {
  if (WindowIndex(s.a[0])) ChoiceFont[s.a[0]] = {s.a[1], s.a[2]};
}

// The file loader and the in-memory interpreter both use this table and accept the same keywords.
constexpr DefinitionKeyword kChoiceKeywords[] = {
    {"SetSelectWindow", ChoiceLook<ChoiceWindowLook, 0>},
    {"SetRollWindow", ChoiceLook<ChoiceWindowRoll, 1>},
    {"SetReadedWindow", ChoiceLook<ChoiceWindowReaded, 0>},
    {"SetMouseArea", MouseArea},
    {"SetSelectFont", SelectFont},
};
constexpr DefinitionTable kChoiceTable = MakeDefinitionTable(kChoiceKeywords);
constexpr DefinitionRules kChoiceRules{"choice window", kMaxDefinitionInts, MissingDefinition::Fatal,
                                     kMissingChoiceDefinitionCode};

// The buffers are allocated once and kept for later windows. Each is tested by itself, so a call
// after a partial failure asks only for those still absent.
bool EnsureChoiceSheet() {
  if (!ChoiceSheetImage) ChoiceSheetImage = static_cast<uint8_t*>(std::calloc(kSheetBytes + 8, 1));
  if (!ChoiceSheetMask) ChoiceSheetMask = static_cast<uint8_t*>(std::calloc(kSheetBytes + 8, 1));
  if (!ChoiceTextColorRow) ChoiceTextColorRow = static_cast<uint8_t*>(std::calloc(kTextColorPixels * 3, 1));
  return ChoiceSheetImage && ChoiceSheetMask && ChoiceTextColorRow;
}

BlitPlane Frame() { return {FrameBuffer, ScreenWidth, ScreenHeight}; }
BlitPlane SheetImage() { return {ChoiceSheetImage, kChoiceSheetWidth, kChoiceSheetHeight}; }
BlitPlane SheetMask() { return {ChoiceSheetMask, kChoiceSheetWidth, kChoiceSheetHeight}; }

void DrawLook(int64_t x, int64_t y, int64_t w, int64_t h, int64_t sx, int64_t sy) {
  const BlitPlane mask = SheetMask();
  CopyRect(Frame(), x, y, SheetImage(), &mask, sx, sy, w, h, 255);
}

// Text k: its cells from line k - 1 of the layout the command drew into WorkBuffer.
void DrawChoiceText(int k) {
  if (!WorkBuffer || !ChoiceTextColorRow) return;
  // The number of whole rows the work buffer holds at three bytes a pixel, which gives the blend
  // the layer's true height.
  const int layer_rows = int(LargeBufferSize() / (size_t(kGlyphLayerWidth) * 3));
  const BlitPlane layer{WorkBuffer, kGlyphLayerWidth, layer_rows};
  const BlitPlane color{ChoiceTextColorRow, kTextColorPixels, 1};
  const char* text = ChoiceTexts[k];
  int64_t x = ChoiceFont[k].X, y = ChoiceFont[k].Y;
  int cell = 0;
  // A character takes two bytes, so the text is read in pairs, and the test on i + 1 keeps the
  // second byte inside the array. The cell limit counts line breaks too; 26 cells of 32 pixels are
  // 832 and fit the 880-pixel layer.
  for (int i = 0; i + 1 < kChoiceTextBytes && text[i] != 0 && cell < kTextCells; i += 2) {
    if (text[i] == '/' && text[i + 1] == 'n') {
      // A new line; the layout gave the code a cell of its own, which is passed over.
      x = ChoiceFont[k].X;
      y += kTextLineStep;
      ++cell;
      continue;
    }
    // The frame's rows are addressed from the bottom up: at a height of 768, y 100 is row 667, and
    // the row step is -1. The layer's rows run downwards.
    const BlitRows d{ClampCoordinate(x), ClampCoordinate(int64_t(ScreenHeight) - 1 - y), -1};
    // Cells lie 32 pixels apart in the layer but only 24 on the screen. The third cell of text 2
    // is at column 64, row 32.
    const BlitRows m{32 * cell, (k - 1) * kTextBlockRows, 1};
    BlendRect(Frame(), d, color, {0, 0, 0}, &layer, m, 32, kTextCellRows, 255);
    x += kTextCellAdvance;
    ++cell;
  }
}

bool Inside(int x, int y, const ChoiceAreaRecord& a, float scale) {
  return a.Used != 0 && HitRect(x, y, a.X, a.Y, a.Width, a.Height, scale);
}

}  // namespace

// The texts go too, so SetChoiceText has to follow the loading of a definition. The sheet buffers
// stay.
void ClearChoiceWindowTables() {
  std::memset(ChoiceWindowLook, 0, sizeof ChoiceWindowLook);
  std::memset(ChoiceWindowRoll, 0, sizeof ChoiceWindowRoll);
  std::memset(ChoiceWindowReaded, 0, sizeof ChoiceWindowReaded);
  std::memset(ChoiceMouseOwner, 0, sizeof ChoiceMouseOwner);
  std::memset(ChoiceFont, 0, sizeof ChoiceFont);
  std::memset(ChoiceTexts, 0, sizeof ChoiceTexts);
  ChoiceHoverLook = ChoiceHoverLookRecord{};
}

// The tables are not cleared first, so the areas of an earlier definition stay in use unless
// ClearChoiceWindowTables is called before.
bool ApplyChoiceWindowDefinition(const char* bytes, size_t size, int n) {
  return RunDefinitionBytes(kChoiceRules, kChoiceTable, bytes, size, n);
}

bool LoadChoiceWindowDefinition(int n, int sheet) {
  ClearChoiceWindowTables();
  // Without the buffers the picture is skipped but the definition still runs; DrawChoiceWindow
  // then shows the scene alone.
  if (EnsureChoiceSheet())
    LoadRgbaImage(sheet, ChoiceSheetImage, ChoiceSheetMask, kChoiceSheetWidth, kChoiceSheetHeight);
  return RunDefinitionFile(kChoiceRules, kChoiceTable, n) != DefinitionStatus::MissingFile;
}

// The order is the stacking: scene, windows, hover look, texts, button highlight. The hover look
// must come after the windows to cover the plain one, and before the texts so that they stay
// readable.
void DrawChoiceWindow() {
  ComposeSceneFrame();
  if (!FrameBuffer || !ChoiceSheetImage || !ChoiceSheetMask) return;
  for (int k = 1; k < kChoiceWindowCount; ++k) {
    const ChoiceWindowRecord& w = ChoiceWindowLook[k];
    if (w.Enabled) DrawLook(w.X, w.Y, w.Width, w.Height, w.SourceX, w.SourceY);
  }
  const ChoiceHoverLookRecord& h = ChoiceHoverLook;
  if (h.Shown) DrawLook(h.X, h.Y, h.Width, h.Height, h.SourceX, h.SourceY);
  for (int k = 1; k < kChoiceWindowCount; ++k) DrawChoiceText(k);
  const TransitionRecord& highlight = Rec(kRecButtonHighlight);
  if (highlight.State != 0 && LayerImage0 && LayerMask0) {
    const BlitPlane mask{LayerMask0, ScreenWidth, ScreenHeight};
    CopyRect(Frame(), highlight.X, int64_t(highlight.Y) + 1, {LayerImage0, ScreenWidth, ScreenHeight}, &mask,
             highlight.Width, int64_t(highlight.Height) + 1, highlight.SourceX, highlight.SourceY, 255);
  }
}

bool SetChoiceText(const char* text, int n) {
  if (n < 0 || n >= kChoiceWindowCount) return true;
  char* out = ChoiceTexts[n];
  std::memset(out, 0, kChoiceTextBytes);
  // At most kChoiceTextBytes - 1 bytes are copied into the zeroed slot, so a text that is too long
  // is cut and still ends in 0. A null text leaves the slot empty.
  if (text) std::memcpy(out, text, strnlen(text, kChoiceTextBytes - 1));
  return true;
}

// Only the place and the source are replaced; Enabled, LookFlag and the mouse areas stay, so the
// window can still be chosen. It needs the definition loaded first, as a later load overwrites the
// change.
bool MarkChoiceRead(int32_t bank, int32_t flag, int n) {
  if (!WindowIndex(n) || !ChoiceFlagSet(bank, flag)) return false;
  ChoiceWindowRecord& w = ChoiceWindowLook[n];
  if (!w.Enabled) return false;
  const ChoiceWindowRecord& r = ChoiceWindowReaded[n];
  w.X = r.X;
  w.Y = r.Y;
  w.Width = r.Width;
  w.Height = r.Height;
  w.SourceX = r.SourceX;
  w.SourceY = r.SourceY;
  return true;
}

void HoverChoiceWindowAreas(int x, int y) {
  const float scale = PointerScale();
  for (int k = 1; k < kChoiceWindowCount; ++k) {
    for (const ChoiceAreaRecord& a : ChoiceMouseOwner[k].Areas) {
      if (!Inside(x, y, a, scale)) continue;
      const ChoiceWindowRecord& r = ChoiceWindowRoll[k];
      // The lowest window number wins where areas overlap, as in the click test, so the look shown
      // belongs to the window a click would choose.
      ChoiceHoverLook = {r.X, r.Y, r.Width, r.Height, r.SourceX, r.SourceY, 1, k};
      return;
    }
  }
  // Only Shown is cleared; the other fields keep the last look.
  ChoiceHoverLook.Shown = 0;
}

void ClickChoiceWindowAreas(int x, int y) {
  if (GameMode != kModeCustomSelect) return;
  const float scale = PointerScale();
  for (int k = 1; k < kChoiceWindowCount; ++k) {
    for (const ChoiceAreaRecord& a : ChoiceMouseOwner[k].Areas) {
      if (!Inside(x, y, a, scale)) continue;
      // The first hit wins: overlapping areas never skip twice.
      PlaySoundByCode(0x20000, 9);
      // The window number is the count of '#' marks to pass, so window 2 passes two.
      SkipPastChar('#', k);
      const int32_t p = PreviousGameMode;
      // Leaving kModeCustomSelect also makes the test at the top reject a further click.
      GameMode = (p == kModeReplay || IsReplayChoiceMode(p)) ? kModeReplay : kModeStory;
      ScriptRuns = 1;
      ChoiceHoverLook.Shown = 0;
      return;
    }
  }
}
