// The pointer in the in-story menus (modes 2 and 3), the gated menus (14 to 17) and the
// slot list (mode 4). The menu definitions fill MenuButtonTable and MenuAnimeTable; an
// index or gate outside its table counts as closed.
#include <cstring>

#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "input/confirm_box.h"
#include "input/mode_input.h"
#include "input/pointer_input.h"
#include "input/pointer_internal.h"
#include "input/save_files.h"
#include "platform/clock.h"
#include "screens/screen_definition.h"
#include "script/executor.h"
#include "script/script_store.h"
#include "state/parts.h"
#include "state/scene_state.h"
#include "state/script_state.h"
#include "state/settings.h"
#include "state/system_info.h"
#include "state/screen_buffers.h"

namespace {
constexpr int32_t kScreenFadeRate = 6200;
constexpr int kMenuHoverRecords = 24;   // 0-23 light
constexpr int kMenuClickRecords = 28;   // 0-27 take clicks
constexpr int kOmakeMenuRecords = 30;   // 0-29 in mode 17
constexpr int kSlotRows = 14;           // 0-13
constexpr int kSlotListBack = 14;
constexpr int kSlotPageFirst = 15, kSlotPageLast = 19;
// Lies outside rows 0 to 13, so after the pointer leaves the rows the next row hovered differs
// from it and gets its label built afresh.
constexpr int32_t kSlotLabelNone = 20;
constexpr int32_t kSlotFadePicture = 8;
// Kind is compared as a whole value in modes 2 and 3 but tested bit by bit in mode 17, so a record
// of kind 3 skips the lock test in the first and counts as bit 1 plus bit 2 in the second.
constexpr int32_t kKindUnlockable = 2;
constexpr int32_t kKindUnlockableAlt = 0x20;
constexpr int32_t kKindAtOnce = 0x10;
constexpr int32_t kAnimeOnHover = 1;
constexpr int32_t kAnimeOnClick = 16;

PartRecord& Button(int k) { return MenuButtonTable[k]; }

bool HitMenuButton(int k, int x, int y, float s) {
  const PartRecord& b = Button(k);
  return HitRect(x, y, b.X, b.Y, b.Width, b.Height, s);
}

bool OmakeOpen(int32_t bank, int32_t index, uint8_t want) {
  if (bank < 0 || bank >= kOmakeBanks || index < 0 || index >= kOmakeEntries) return false;
  return OmakeTable[bank][index] == want;
}
bool Unlocked(const PartRecord& b) { return OmakeOpen(b.Extra1, b.Extra2, 1); }
// Not the plain opposite of Unlocked: an entry holding 2 is neither locked, since it is not 0, nor
// unlocked, since it is not 1.
bool Locked(const PartRecord& b) {
  if (b.Extra1 < 0 || b.Extra1 >= kOmakeBanks || b.Extra2 < 0 || b.Extra2 >= kOmakeEntries) return true;
  return OmakeTable[b.Extra1][b.Extra2] == 0;
}
bool FlagOpen(const PartRecord& b) { return b.Extra1 >= 0 && b.Extra1 < kFlagCount && FlagTable[b.Extra1] != 0; }
// Extra1 picks the counter and Extra2 is a limit the count must exceed: with Extra2 at 3 the
// record opens from a count of 4.
bool CountOpen(const PartRecord& b) {
  return b.Extra1 >= 0 && b.Extra1 < kCountCount && int32_t(CountTable[b.Extra1]) > b.Extra2;
}

// HoverHighlight takes a button's place, hover cell and size.
void LightMenuButton(const PartRecord& b, int32_t index) {
  // In this layer Width and Height carry the corner of the hover cell in the sheet, and SourceX
  // and SourceY carry the size to draw. The button record names them the other way round, hence
  // the crossed assignments.
  TransitionRecord& h = Rec(kRecHoverHighlight);
  h.X = b.X;
  h.Y = b.Y;
  h.Width = b.AltSourceX;
  h.Height = b.AltSourceY;
  h.SourceX = b.Width;
  h.SourceY = b.Height;
  h.Level = 255;
  h.State = 1;
  h.Rate = index;
}

// Forgetting the hovered index as well makes the next button sound again, even if it is the one
// just left.
void HighlightOff() {
  Rec(kRecHoverHighlight).State = 0;
  HoveredButton = -1;
}

// The first animation of `kind` among records 0..last that names `button` starts.
void StartMenuAnime(int button, int32_t kind, int last, int32_t state) {
  // The bound is the smaller of the caller's last record and the table's end, so a large `last`
  // cannot run past the table.
  for (int k = 0; k <= last && k < kMenuAnimeCount; ++k) {
    const PartRecord& a = MenuAnimeTable[k];
    if (a.Kind != kind || a.Extra1 != button) continue;
    TransitionRecord& p = Rec(kRecMenuAnimePlayer);
    p.X = a.X;
    p.Y = a.Y;
    p.Width = a.SourceX;
    p.Height = a.SourceY;
    p.SourceX = a.Width;
    p.SourceY = a.Height;
    p.Rate = a.Extra2;
    p.Id = a.Value;
    p.Level = 0;
    p.State = state;
    // A click animation holds the script back. JumpFromMenu sets ScriptRuns to 1 earlier, so it
    // has to start the animation last; without a matching record the script simply runs.
    if (state == kAnimeOnClick) ScriptRuns = 0;
    return;
  }
}

// Modes 2 and 3.
void HoverMenu(int x, int y, float s) {
  for (int k = 0; k < kMenuHoverRecords; ++k) {
    const PartRecord& b = Button(k);
    if (b.Kind <= 0 || !HitMenuButton(k, x, y, s)) continue;
    // A locked button ends the scan instead of letting a record beneath it light up, and the code
    // after the loop then clears the highlight and the animation.
    if (b.Kind == kKindUnlockable && Locked(b)) break;
    LightMenuButton(b, k);
    // Sound and animation start on entering the button; further moves inside it just refresh the
    // highlight.
    if (k != HoveredButton) {
      PlayHoverSound();
      HoveredButton = k;
      StartMenuAnime(k, kAnimeOnHover, 15, kAnimeOnHover);
    }
    return;
  }
  Rec(kRecMenuAnimePlayer).State = 0;
  HighlightOff();
}

// The jump of a chosen menu button; false when its script does not exist.
bool JumpFromMenu(int k, int32_t next_mode, int anime_last) {
  const PartRecord& b = Button(k);
  SceneLockGuard lock;
  // The jump is tried before any state changes, so a failing one leaves the menu, its mode and its
  // highlight as they were.
  if (!JumpToScript(b.Value)) return false;
  LightMenuButton(b, k);
  ScriptNumber = b.Value;
  Rec(kRecMovieControlBar).State = 0;
  GameMode = next_mode;
  CurrentTransition = 0;
  StatementCount = 0;
  ScriptRuns = 1;
  PlayChooseSound();
  if (b.Value == 2 && !IsAdvScriptSet()) ExecuteScriptCommand();
  StartMenuAnime(k, kAnimeOnClick, anime_last, kAnimeOnClick);
  return true;
}

void ClickMenu(int x, int y, float s) {
  for (int k = 0; k < kMenuClickRecords; ++k) {
    const PartRecord& b = Button(k);
    // Narrower than the hover, which takes any positive kind: a record of kind 4 lights up, but
    // its click falls through to the records after it.
    if ((b.Kind & 3) == 0 || !HitMenuButton(k, x, y, s)) continue;
    // A locked button swallows the click, so nothing beneath it is chosen.
    if (b.Kind == kKindUnlockable && Locked(b)) return;
    JumpFromMenu(k, kModeMenuChosen, 30);
    return;
  }
}

// The right-click target of SetRbutton: the jump into the scene run.
void RightClickMenu() {
  // This record serves as data here, not as a place: the pointer is not tested, and Kind 0 means
  // the menu has no right-click target.
  const PartRecord& b = Button(kMenuRightClickRecord);
  if (b.Kind == 0) return;
  if (!JumpToScript(b.Value)) return;
  ScriptNumber = b.Value;
  StatementCount = 0;
  GameMode = kModeSceneRun;
  CurrentTransition = 0;
  ScriptRuns = 1;
}

// Modes 14 to 16: the gate of a record.
bool GateOpen(int32_t mode, const PartRecord& b) { return mode == kModeCountMenu ? CountOpen(b) : FlagOpen(b); }

void HoverGatedMenu(int32_t mode, int x, int y, float s) {
  for (int k = 0; k < kMenuHoverRecords; ++k) {
    const PartRecord& b = Button(k);
    // Kind is not looked at here, so an open record lights up even where the click's kind test
    // would refuse it. The hover is silent and leaves HoveredButton alone.
    if (!HitMenuButton(k, x, y, s) || !GateOpen(mode, b)) continue;
    LightMenuButton(b, k);
    return;
  }
  Rec(kRecHoverHighlight).State = 0;
}

void ClickGatedMenu(int32_t mode, int x, int y, float s) {
  for (int k = 0; k < kMenuClickRecords; ++k) {
    const PartRecord& b = Button(k);
    // Mode 15 or whichever mode counts takes any positive kind, while the flag menus need bit 0:
    // kind 2 can be clicked in the count menu but not in a flag menu.
    const bool kind = mode == kModeCountMenu ? b.Kind > 0 : (b.Kind & 1) != 0;
    if (!kind || !GateOpen(mode, b) || !HitMenuButton(k, x, y, s)) continue;
    SceneLockGuard lock;
    if (!JumpToScript(b.Value)) return;
    ScriptNumber = b.Value;
    Rec(kRecMovieControlBar).State = 0;
    Rec(kRecHoverHighlight).State = 0;
    GameMode = kModeSceneRun;
    CurrentTransition = 0;
    StatementCount = 0;
    ScriptRuns = 1;
    if (mode == kModeCountMenu) PlayChooseSound();
    return;
  }
}

// Mode 17: a record is live when it is unlocked or of kind 1.
bool Live(const PartRecord& b) {
  // Bit 0 makes a record live whatever the table says. Bits 2 and 0x20 need the table entry to be
  // exactly 1.
  return ((b.Kind & (kKindUnlockable | kKindUnlockableAlt)) != 0 && Unlocked(b)) || (b.Kind & 1) != 0;
}

void HoverOmakeMenu(int x, int y, float s) {
  // OmakeFadeJump sets the count to 0, so once a choice has been made the pointer no longer
  // changes the highlight or starts a second jump.
  if (ClickWaitCount == 0) return;
  int lit = -1;
  for (int k = 0; k < kOmakeMenuRecords && lit < 0; ++k)
    if (Live(Button(k)) && HitMenuButton(k, x, y, s)) lit = k;
  // The right-click record doubles as a visible button, tried after records 0 to 29 so that a live
  // record at the same place wins.
  if (lit < 0 && Button(kMenuRightClickRecord).Kind != 0 && HitMenuButton(kMenuRightClickRecord, x, y, s))
    lit = kMenuRightClickRecord;
  if (lit < 0) return HighlightOff();
  LightMenuButton(Button(lit), lit);
  NoteHovered(lit);
}

// The jump of mode 17 behind the screen fade (or at once with kind bit 0x10).
void OmakeFadeJump(int k, bool keep_origin, int32_t fade_state, bool sound) {
  const PartRecord& b = Button(k);
  SceneLockGuard lock;
  if (!JumpToScript(b.Value)) return;
  // `sound` also tells a pointer choice from a right click: a click keeps its button lit, while a
  // right click has no button under it and turns the highlight off.
  if (sound) LightMenuButton(b, k);
  else Rec(kRecHoverHighlight).State = 0;
  ClickWaitCount = 0;
  CurrentTransition = kRecScreenFade;
  // Must come before ScriptNumber is overwritten below, as it keeps the number of the script being
  // left.
  if (keep_origin) LoadTargetSlot = ScriptNumber;
  StatementCount = 0;
  ScriptRuns = 0;
  ScriptNumber = b.Value;
  // With this bit the script runs straight away and the fade's State, Level and start time are
  // left untouched. Without it ScriptRuns stays 0 while the fade is started.
  if (b.Kind & kKindAtOnce) {
    ScriptRuns = 1;
    if (sound) PlayChooseSound();
    return;
  }
  // An all-zero picture is black, so the fade goes to black.
  if (NextBackGroundBuffer) std::memset(NextBackGroundBuffer, 0, ScreenBufferSize());
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = fade_state;
  fade.Level = 0;
  fade.Rate = kScreenFadeRate;
  TransitionStartTime = NowMs();
  if (sound) PlayChooseSound();
}

void ClickOmakeMenu(int x, int y, float s) {
  if (ClickWaitCount == 0) return;
  for (int k = 0; k < kOmakeMenuRecords; ++k) {
    const PartRecord& b = Button(k);
    if (!Live(b) || !HitMenuButton(k, x, y, s)) continue;
    // Bit 0 is tested first, so a record of kind 3 takes the direct jump, which stays in mode 17
    // and looks for a click animation in records 0 to 17.
    if (b.Kind & 1) JumpFromMenu(k, kModeOmakeMenu, 17);
    else OmakeFadeJump(k, true, 0x400000, true);
    return;
  }
  // Choosing the way back does not replace the script number kept in LoadTargetSlot, unlike
  // choosing an entry.
  if (Button(kMenuRightClickRecord).Kind != 0 && HitMenuButton(kMenuRightClickRecord, x, y, s))
    OmakeFadeJump(kMenuRightClickRecord, false, 0x200000, true);
}

void RightClickOmakeMenu() {
  if (ClickWaitCount < 1 || Button(kMenuRightClickRecord).Kind == 0) return;
  OmakeFadeJump(kMenuRightClickRecord, false, 0x200000, false);
}

// Mode 4: the slot rows are records 0-13 that can be chosen.
int SlotRowAt(int x, int y, float s) {
  for (int k = 0; k < kSlotRows; ++k)
    if (Button(k).Extra2 != 0 && HitMenuButton(k, x, y, s)) return k;
  return -1;
}

// The row's highlight; its hovered index (Rate) lets the layer show the slot's thumbnail.
void LightSlotRow(const PartRecord& b, int32_t row) {
  TransitionRecord& h = Rec(kRecHoverHighlight);
  // The highlight cell is larger than the row, so it is shifted up and left by a few pixels. At
  // width 1024 a row at (100, 50) gets a 440 by 32 cell drawn at (97, 46), taken from (584, 540)
  // of the sheet.
  if (ScreenWidth == 1024) {
    h.X = b.X - 3, h.Y = b.Y - 4, h.Width = 584, h.Height = 540, h.SourceX = 440, h.SourceY = 32;
  } else if (ScreenWidth == 800) {
    h.X = b.X - 4, h.Y = b.Y - 4, h.Width = 240, h.Height = 520, h.SourceX = 440, h.SourceY = 32;
  } else {
    h.X = b.X, h.Y = b.Y - 2, h.Width = 320, h.Height = 0, h.SourceX = 288, h.SourceY = 21;
  }
  h.Level = 255;
  h.State = 1;
  h.Rate = row;
}

void HoverSlotList(int x, int y, float s) {
  TransitionRecord& h = Rec(kRecHoverHighlight);
  {
    SceneLockGuard lock;
    const int row = SlotRowAt(x, y, s);
    if (row >= 0) {
      LightSlotRow(Button(row), row);
      // Id remembers which row's label is in the glyph buffers, so the label is built once per row
      // entered and not on each pointer move.
      if (row != h.Id) {
        BuildSlotLabel(Button(row).Value, GlyphBuffer, GlyphMask, GlyphBufferSize());
        h.Id = row;
      }
      NoteHovered(row);
      return;
    }
    // Off the rows the remembered label is dropped, even when the pointer goes on to hit the back
    // or a page button.
    h.Id = kSlotLabelNone;
  }
  // A free record is no button (its empty rectangle at the corner would take the hover).
  if (Button(kSlotListBack).Kind != 0 && HitMenuButton(kSlotListBack, x, y, s)) {
    // The back button is reported as 15, one more than its record number, both in Rate and as the
    // hovered index.
    LightMenuButton(Button(kSlotListBack), kSlotListBack + 1);
    NoteHovered(kSlotListBack + 1);
    return;
  }
  h.State = 0;
  for (int k = kSlotPageFirst; k <= kSlotPageLast; ++k) {
    PartRecord& b = Button(k);
    // The scan stops at the first record with bit 2, hit or not. Records without that bit are
    // passed over.
    if ((b.Kind & 2) == 0) continue;
    if (HitMenuButton(k, x, y, s)) {
      // The button lights by moving its own source cell, not through the highlight layer. At width
      // 800 the lit cell lies one button width to the right, so a 40-wide button reads from x 40;
      // at other widths it lies 32 lines down.
      if (ScreenWidth == 800) b.SourceX = b.Width;
      else b.SourceY = 32;
      NoteHovered(k);
    } else {
      b.SourceX = 0;
      b.SourceY = 0;
      HoveredButton = -1;
    }
    return;
  }
  HoveredButton = -1;
}

// A back or leave button of the slot list: out behind a fade.
void LeaveSlotList(int32_t script) {
  // The sound comes before the jump is tried, so it is heard even when the script cannot be
  // reached and the list stays.
  PlayChooseSound();
  if (!JumpToScript(script)) return;
  // The fade leads to this picture, so it has to be in the next buffer before the fade record is
  // set going.
  if (NextBackGroundBuffer) LoadRgbImage(NextBackGroundBuffer, 0, kSlotFadePicture);
  ScriptNumber = script;
  GameMode = kModeSlotListLeaving;
  CurrentTransition = kRecScreenFade;
  StatementCount = 0;
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = 0x100000;
  fade.Id = 0;
  fade.Level = 0;
  fade.Rate = kScreenFadeRate;
  TransitionStartTime = NowMs();
}

void ClickSlotList(int x, int y, float s) {
  const int row = SlotRowAt(x, y, s);
  if (row >= 0) {
    // Nothing is loaded here: the row travels as the question's value and the list stays until the
    // box is answered.
    OpenConfirmBox(4, row);
    return;
  }
  for (int k = kSlotListBack; k <= kSlotPageLast; ++k) {
    const PartRecord& b = Button(k);
    if ((b.Kind & 3) == 0 || !HitMenuButton(k, x, y, s)) continue;
    // Bit 0 leaves the list for a script; bit 2 alone redraws the list from another definition
    // block.
    if (b.Kind & 1) {
      LeaveSlotList(b.Value);
    } else {
      PlayChooseSound();
      SceneLockGuard lock;
      // `b` refers into the table that the next line zeroes, so the block number has to be copied
      // out first.
      const int32_t block = b.Value;
      // Records the new definition does not fill are left with Kind 0 and Extra2 0, which the
      // scans treat as no button and no row.
      std::memset(MenuButtonTable, 0, sizeof MenuButtonTable);
      RunScreenDefinition(block, 0);
    }
    return;
  }
}
}  // namespace

void HoverMenuMode(int x, int y) {
  const float s = PointerScale();
  switch (const int32_t mode = GameMode) {
    case kModeMenu:
    case kModeMenuAlt: return HoverMenu(x, y, s);
    case kModeSlotList: return HoverSlotList(x, y, s);
    case kModeFlagMenu:
    case kModeCountMenu:
    case kModeFlagMenuAlt: return HoverGatedMenu(mode, x, y, s);
    case kModeOmakeMenu: return HoverOmakeMenu(x, y, s);
    default: return;
  }
}

void ClickMenuMode(int x, int y) {
  const float s = PointerScale();
  switch (const int32_t mode = GameMode) {
    case kModeMenu:
    case kModeMenuAlt: return ClickMenu(x, y, s);
    case kModeSlotList: return ClickSlotList(x, y, s);
    case kModeFlagMenu:
    case kModeCountMenu:
    case kModeFlagMenuAlt: return ClickGatedMenu(mode, x, y, s);
    case kModeOmakeMenu: return ClickOmakeMenu(x, y, s);
    default: return;
  }
}

void RightClickMenuMode(int, int) {
  switch (GameMode) {
    case kModeMenu:
    case kModeMenuAlt: return RightClickMenu();
    case kModeSlotList:
      // The right click goes out the same way as the back button, with the script taken from the
      // right-click record.
      if (Button(kMenuRightClickRecord).Kind != 0) LeaveSlotList(Button(kMenuRightClickRecord).Value);
      return;
    case kModeOmakeMenu: return RightClickOmakeMenu();
    default: return;
  }
}
