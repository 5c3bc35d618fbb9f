// The message window's bar buttons in the custom choice mode, and the side menu.
#include "scene/window_buttons.h"

#include <cstdint>

#include "core/game_state.h"
#include "core/settings.h"
#include "input/confirm_box.h"
#include "input/pointer_input.h"
#include "input/save_files.h"
#include "input/system_commands.h"
#include "scene/message_text.h"
#include "scene/transition.h"
#include "scene/window_layout.h"
#include "script/message_commands.h"
#include "scene/choice_window.h"

namespace {
// A non-zero State on the bar record enables the highlight and the erase, skip, auto and voice
// clicks.
bool BarActive() { return Rec(kRecButtonBar).State != 0; }

bool ViewedMessageHasVoice() {
  int k = HistoryCursor;
  // A cursor outside the backlog falls back to entry 0, which keeps the index below valid.
  if (k < 0 || k > kMessageBacklogEnd) k = 0;
  return MessageHistory[k].VoiceNumber != 0;
}

// The field roles differ between the two records: the highlight keeps its size in SourceX and
// SourceY and its picture position in Width and Height. Swapping them to match the names would
// draw the wrong area.
void Highlight(int k) {
  const PartRecord& b = WindowLayout[k];
  TransitionRecord& h = Rec(kRecButtonHighlight);
  h.X = b.X;
  h.Y = b.Y;
  h.SourceX = b.Width;
  h.SourceY = b.Height;
  h.Width = b.AltSourceX;
  h.Height = b.AltSourceY;
  h.State = 1;
  h.Level = 255;
}
}  // namespace

bool HitWindowRecord(int k, int x, int y) {
  if (k < 0 || k >= kWindowLayoutCount) return false;
  const PartRecord& r = WindowLayout[k];
  // Kind 0 means hidden, so the entries of a closed side menu can be neither highlighted nor
  // clicked.
  return r.Kind != 0 && HitRect(x, y, r.X, r.Y, r.Width, r.Height, PointerScale());
}

bool UpdateSideMenu(int x, int y) {
  PartRecord& side = WindowLayout[kLayoutSideMenu];
  if (side.Kind == 0) return false;
  // The sums are 64-bit so that large layout values cannot overflow. Both edges count as inside: X
  // 100 with Width 50 covers 100 to 150.
  const bool inside = int64_t(side.X) <= x && x <= int64_t(side.X) + side.Width && int64_t(side.Y) <= y &&
                      y <= int64_t(side.Y) + side.Height;
  const bool open = inside || WindowLayout[kLayoutSideLock].Extra2 != 0;
  // Just the records flagged by MoveToSideMenu follow the menu; the others keep their own Kind.
  for (int i = 0; i < 20; ++i)
    if (SideMenuFlags[i] == 1) WindowLayout[i].Kind = open ? 1 : 0;
  side.Extra1 = open ? 1 : 0;
  return true;
}

bool HoverWindowButtons(int x, int y) {
  if (BarActive()) {
    // Cleared before the tests, so the highlight goes out once the pointer leaves the buttons.
    Rec(kRecButtonHighlight).State = 0;
    WindowIconRecord.Level = 0;
    int hit = -1;
    if (HitWindowRecord(kLayoutVoice, x, y) && ViewedMessageHasVoice()) hit = kLayoutVoice;
    // Later tests win where areas overlap: erase replaces voice, and the first match in the list
    // below replaces both.
    if (HitWindowRecord(kLayoutErase, x, y)) hit = kLayoutErase;
    for (int k : {kLayoutQuickSave, kLayoutQuickLoad, kLayoutAuto, kLayoutSkip, kLayoutSave, kLayoutLoad,
                  kLayoutOption, kLayoutExit}) {
      if (HitWindowRecord(k, x, y)) {
        hit = k;
        break;
      }
    }
    if (hit >= 0) Highlight(hit);
  }
  HoverChoiceWindowAreas(x, y);
  return true;
}

bool ClickWindowButtons(int x, int y) {
  const bool bar = BarActive();
  // The State of this record enables both quick buttons, independently of the bar.
  TransitionRecord& quick = Rec(kRecQuickSaveMessage);
  if (quick.State != 0 && HitWindowRecord(kLayoutQuickSave, x, y)) {
    QuickSave();
  } else if (quick.State != 0 && HitWindowRecord(kLayoutQuickLoad, x, y)) {
    // Opens the box only if the record's Id or QuickSavePresent is set. The early return then
    // keeps the same click from reaching the choice window's areas.
    if (quick.Id != 0 || QuickSavePresent) {
      OpenConfirmBox(24, 0);
      return true;
    }
  } else if (bar && HitWindowRecord(kLayoutErase, x, y)) {
    // The old mode has to be stored before GameMode is overwritten.
    PreviousGameMode = GameMode;
    GameMode = kModeWindowHidden;
  } else if (bar && HitWindowRecord(kLayoutSkip, x, y)) {
    // Skip and auto exclude each other: toggling one switches the other off first.
    AutoFlag = 0;
    SkipFlag = SkipFlag ? 0 : 1;
  } else if (bar && HitWindowRecord(kLayoutAuto, x, y)) {
    SkipFlag = 0;
    AutoFlag = AutoFlag ? 0 : 1;
  } else if (HitWindowRecord(kLayoutOption, x, y)) {
    DoSystemCommand(GetMainWindow(), kCommandOption);
  } else if (HitWindowRecord(kLayoutSave, x, y)) {
    Rec(kRecQuickSaveNotice).State = 0;
    DoSystemCommand(GetMainWindow(), kCommandSaveScreen);
  } else if (HitWindowRecord(kLayoutLoad, x, y)) {
    Rec(kRecQuickSaveNotice).State = 0;
    DoSystemCommand(GetMainWindow(), kCommandLoadScreen);
  } else if (HitWindowRecord(kLayoutExit, x, y)) {
    DoSystemCommand(GetMainWindow(), kCommandTitle);
  } else if (bar && HitWindowRecord(kLayoutVoice, x, y) && ViewedMessageHasVoice()) {
    ReplayHistoryVoice();
  }
  ClickChoiceWindowAreas(x, y);
  return true;
}
