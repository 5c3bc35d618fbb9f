// The pointer in the choice modes: the text rows, the choice buttons, the single button
// and the bar buttons these modes offer.
#include <cstring>
#include <initializer_list>

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "input/confirm_box.h"
#include "input/mode_input.h"
#include "input/pointer_input.h"
#include "input/pointer_internal.h"
#include "input/system_commands.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "platform/window.h"
#include "script/script_store.h"
#include "state/choice.h"
#include "state/parts.h"
#include "state/scene_state.h"
#include "state/script_state.h"
#include "state/settings.h"
#include "state/system_info.h"

namespace {

bool ChoiceWindowShown() { return Rec(kRecChoiceButtons).State != 0; }

// The options of a text-choice mode.
int OptionCount(int32_t mode) {
  // The first mode of each family has two options and each later one has one more: kModeChoice + 1
  // gives three.
  if (IsStoryChoiceMode(mode)) return mode - kModeChoice + 2;
  if (IsReplayChoiceMode(mode)) return mode - kModeReplayChoice + 2;
  return 0;
}

// Strict comparisons at the scale s.
bool InsideStrict(int x, int y, int64_t rx, int64_t ry, int64_t rw, int64_t rh, float s) {
  const float fx = float(x), fy = float(y);
  // The rectangle is scaled, not the pointer, and all four edges are outside: x 33, width 724 at
  // scale 0.5 takes pointers between 16.5 and 378.5.
  return s * float(rx) < fx && fx < s * float(rx + rw) && s * float(ry) < fy && fy < s * float(ry + rh);
}
// Takes the pointer unscaled; the x limits count as inside, the y limits do not.
bool InsideRawStrictY(int x, int y, int x0, int x1, int64_t y0, int64_t y1) {
  return x0 <= x && x <= x1 && y0 < y && y < y1;
}

bool HitObject(int i, int x, int y, float s) {
  const PartRecord& b = ScreenObjectTable[i];
  return InsideStrict(x, y, b.X, b.Y, b.Width, b.Height, s);
}
// The text row i at 800 and 1024 wide (also the single row).
bool HitWideRow(int i, int x, int y, float s) { return InsideStrict(x, y, 33, 488 + 32 * i, 724, 33, s); }

void LightRow(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  LightRecord(kRecHoverHighlight, x, y, sx, sy, w, h);
}

// Forgetting the hovered button lets the next hover, even over the same row, play its sound again.
void HighlightOff() {
  Rec(kRecHoverHighlight).State = 0;
  // A bar button lit this turn keeps its hover.
  if (HoveredButton >= kBarHoverBase && Rec(kRecButtonHighlight).State != 0) return;
  HoveredButton = -1;
}

void RowHovered(int i) {
  if (i != HoveredButton) {
    PlayHoverSound();
    HoveredButton = i;
  }
}

// The row under the point in a text-choice mode, or -1.
int HoveredRow(int32_t mode, int x, int y, float s) {
  const int n = OptionCount(mode);
  for (int i = 0; i < n; ++i) {
    if (ScreenWidth == 640) {
      const bool replay = IsReplayChoiceMode(mode);
      const int64_t top = (replay ? 388 : 392) + 24 * i;
      // With strict y limits the line between two rows belongs to neither: for a first top of 392,
      // row 0 takes 393 to 415 and row 1 starts at 417.
      if (InsideRawStrictY(x, y, 60, 586, top, top + 24)) return i;
    } else if (ChoiceWindowShown()) {
      if (HitObject(i, x, y, s)) return i;
    } else if (HitWideRow(i, x, y, s)) {
      return i;
    }
  }
  return -1;
}

void LightTextRow(int i) {
  if (ScreenWidth == 640) {
    LightRow(0, 394 + 24 * i, 0, 320, ScreenWidth, 24);
  } else if (ChoiceWindowShown()) {
    const PartRecord& b = ScreenObjectTable[i];
    LightRow(b.X, b.Y, b.SourceX, 0, 664, 48);
  } else {
    LightRow(0, 488 + 32 * i, 0, 0, ScreenWidth, 32);
  }
}

void HoverTextRows(int32_t mode, int x, int y, float s) {
  const int i = HoveredRow(mode, x, y, s);
  if (i < 0) return HighlightOff();
  {
    // The lock covers only the change to the highlight record; the block ends it before RowHovered
    // plays a sound.
    SceneLockGuard lock;
    LightTextRow(i);
  }
  RowHovered(i);
}

void HoverSingleRow(int x, int y, float s) {
  if (ChoiceWindowShown()) {
    if (!HitObject(0, x, y, s)) return HighlightOff();
    SceneLockGuard lock;
    const PartRecord& b = ScreenObjectTable[0];
    LightRow(b.X, b.Y, 76, 0, 664, 48);
  } else {
    if (!HitWideRow(0, x, y, s)) return HighlightOff();
    SceneLockGuard lock;
    LightRow(0, 488, 0, 0, ScreenWidth, 32);
  }
  RowHovered(0);
}

// The bar's source x after a choice.
void ApplyBarSourceRule() {
  // A hidden bar is left alone. Otherwise Width is 28 for Id 1, or at screen widths other than 640
  // while quick saving is enabled, and 0 in the remaining cases.
  TransitionRecord& bar = Rec(kRecButtonBar);
  if (bar.State == 0) return;
  bar.Width = (bar.Id == 1 || (ScreenWidth != 640 && QuickSaveEnabled())) ? 28 : 0;
}

// The choice is taken at once: the story (or the replay) goes on behind it.
void TakeTextChoice(int32_t mode, int skip_to) {
  PlayChooseSound();
  // Callers with several options pass the option's index plus one, so option 0 skips with a count
  // of 1; ClickSingleRow passes 0 and nothing is skipped.
  if (skip_to > 0) SkipPastChar('#', skip_to);
  GameMode = IsReplayChoiceMode(mode) ? kModeReplay : kModeStory;
  ScriptRuns = 1;
  ChoiceTimeLimit.Flags = 0;
  Rec(kRecChoiceButtons).State = 0;
  ApplyBarSourceRule();
  if (SkipFlag) {
    int dx = 0, dy = 0;
    GetSkipHighlightOffsets(&dx, &dy);
    LightButton(552 + dx, 353 + dy, 136, Rec(kRecButtonBar).Height, 24, 24);
  }
}

// The common start of a click on a choice button.
void ChooseButton(int32_t mode) {
  // The stop comes before PlayChooseSound, so it cannot cut off the sound of this click.
  StopSounds(1);
  HistoryCursor = 0;
  PlayChooseSound();
  // A pending name goes to history entry 1 once; clearing Set keeps a later click from writing it
  // again.
  if (PendingName.Set) {
    MessageHistory[1].NameIndex = PendingName.Index;
    PendingName.Set = 0;
  }
  if (IsReplayChoiceMode(mode)) ForgetLastCharacterVoice();
}

void ClickChoiceButton(int32_t mode, int i) {
  ChooseButton(mode);
  TransitionRecord& r = Rec(kRecChoiceButtons);
  // Only slide-in buttons go through the leaving animation; for other kinds the choice is taken
  // here. ScreenObjectTable can be cleared by now because the hit test that read it is over.
  if (r.Level != kChoiceKindSlideIn) {
    if (IsStoryChoiceMode(mode)) std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
    TakeTextChoice(mode, i + 1);
    return;
  }
  // The buttons leave before the branch goes on.
  r.Id = IsReplayChoiceMode(mode) ? mode - kModeReplayChoice : mode - kModeChoice;
  r.Level = kChoiceKindLeaving;
  r.Rate = 0;
  r.State = kChoiceAnimating;
  CurrentTransition = kRecChoiceButtons;
  Rec(kRecHoverHighlight).State = 0;
  // The script moves to the chosen branch already, while the buttons are still leaving; unlike
  // TakeTextChoice, this path does not set ScriptRuns.
  SkipPastChar('#', i + 1);
  if (IsStoryChoiceMode(mode)) ForgetLastCharacterVoice();
  ScreenObjectTable[0].Kind = kChoiceButtonLeaving;
  PreviousGameMode = mode;
  GameMode = kModeChoiceBuild;
  ApplyBarSourceRule();
  if (IsStoryChoiceMode(mode)) ScreenObjectTable[kObjChoiceBar].Kind = 0;
}

// A click on a text row or a choice button; false when none is hit.
bool ClickRows(int32_t mode, int x, int y, float s) {
  // The first row hit ends the search: taking it changes GameMode and may clear the object table
  // that later hit tests would read.
  const int n = OptionCount(mode);
  for (int i = 0; i < n; ++i) {
    if (ScreenWidth == 640) {
      const int64_t top = 392 + 24 * i;
      if (!InsideRawStrictY(x, y, 60, 586, top, top + 23)) continue;
      TakeTextChoice(mode, i + 1);
      return true;
    }
    if (ChoiceWindowShown()) {
      if (!HitObject(i, x, y, s)) continue;
      ClickChoiceButton(mode, i);
      return true;
    }
    // Rows are 33 high but 32 apart; strict limits keep them from overlapping. At scale 1 row 0
    // takes y 489 to 520 and row 1 takes 521 to 552.
    if (HitWideRow(i, x, y, s)) {
      TakeTextChoice(mode, i + 1);
      return true;
    }
  }
  return false;
}

bool ClickSingleRow(int32_t mode, int x, int y, float s) {
  if (ChoiceWindowShown()) {
    if (!HitObject(0, x, y, s)) return false;
    ChooseButton(mode);
    // The same leaving steps as in ClickChoiceButton, with no SkipPastChar because a single button
    // has no branches to choose from.
    TransitionRecord& r = Rec(kRecChoiceButtons);
    PreviousGameMode = mode;
    GameMode = kModeChoiceBuild;
    r.State = kChoiceAnimating;
    r.Id = 0;
    r.Rate = 0;
    r.Level = kChoiceKindSingleOut;
    CurrentTransition = kRecChoiceButtons;
    Rec(kRecHoverHighlight).State = 0;
    ScreenObjectTable[0].Kind = kChoiceButtonLeaving;
    ScreenObjectTable[kObjChoiceBar].Kind = 0;
    ApplyBarSourceRule();
    return true;
  }
  const bool hit = mode == kModeSingleChoice ? HitWideRow(0, x, y, s) : HitRaw(x, y, 34, 489, 722, 31);
  if (!hit) return false;
  // The script simply goes on.
  TakeTextChoice(kModeStory, 0);
  return true;
}

// The bar buttons of the choice modes, in each family's order; true when one acted.
enum class Bar { Erase, Skip, Auto, Option, Save, Load, Exit, Voice };

// True means the click is used up and the caller must try nothing else with it.
bool TryBarButton(int32_t mode, Bar b, int x, int y, float s) {
  switch (b) {
    case Bar::Erase:
      if (!BarShown() || !HitButton(kLayoutErase, x, y, s)) return false;
      HideWindow(mode);
      return true;
    case Bar::Skip: {
      if (!BarShown()) return false;
      bool hit = HitButton(kLayoutSkip, x, y, s);
      if (mode == kModeSingleChoice) {
        // The vertical test takes the unscaled pointer.
        const PartRecord& k = WindowLayout[kLayoutSkip];
        const float fx = float(x);
        // Unlike the strict row tests, the edges count as inside here. The sums are made in 64
        // bits so that a large X or Y cannot overflow.
        hit = k.Kind != 0 && s * float(k.X) <= fx && fx <= s * float(int64_t(k.X) + k.Width) && k.Y <= y &&
              int64_t(y) <= int64_t(k.Y) + k.Height;
      }
      if (!hit) return false;
      ToggleSkip();
      return true;
    }
    case Bar::Auto:
      if (!BarShown() || !HitButton(kLayoutAuto, x, y, s)) return false;
      ToggleAuto();
      return true;
    case Bar::Option:
      // Option, Save, Load and Exit do not ask BarShown, unlike the other buttons of this switch.
      if (!HitButton(kLayoutOption, x, y, s)) return false;
      DoSystemCommand(GetMainWindow(), kCommandOption);
      return true;
    case Bar::Save:
    case Bar::Load:
      if (!HitButton(b == Bar::Save ? kLayoutSave : kLayoutLoad, x, y, s)) return false;
      Rec(kRecQuickSaveNotice).State = 0;
      DoSystemCommand(GetMainWindow(), b == Bar::Save ? kCommandSaveScreen : kCommandLoadScreen);
      return true;
    case Bar::Exit:
      if (!HitButton(kLayoutExit, x, y, s)) return false;
      DoSystemCommand(GetMainWindow(), kCommandTitle);
      return true;
    case Bar::Voice:
      if (!BarShown() || !HitButton(kLayoutVoice, x, y, s)) return false;
      // A record without a voice still uses up the click, so it does not fall through to a row
      // below.
      if (ViewedRecord().VoiceNumber != 0) ReplayHistoryVoice();
      return true;
  }
  return false;
}

// The order decides which button wins where rectangles overlap, and nothing after the first that
// acts is tried.
bool TryBarButtons(int32_t mode, std::initializer_list<Bar> order, int x, int y, float s) {
  for (Bar b : order)
    if (TryBarButton(mode, b, x, y, s)) return true;
  return false;
}

// QSAVE and QLOAD of modes 9-11 and 28; true when one acted.
bool TryQuickSaveButtons(int x, int y, float s) {
  if (!QuickSaveEnabled()) return false;
  if (HitButton(kLayoutQuickSave, x, y, s)) {
    QuickSaveFromBar();
    return true;
  }
  // Without a quick save the click is not used up and goes on to the other tests.
  if (QuickSavePresent && HitButton(kLayoutQuickLoad, x, y, s)) {
    OpenConfirmBox(24, 0);
    return true;
  }
  return false;
}

}  // namespace

void HoverChoiceRows(int x, int y) {
  const int32_t mode = GameMode;
  const float s = PointerScale();
  if (mode == kModeSingleChoice || mode == kModeSingleChoiceReduced) HoverSingleRow(x, y, s);
  else if (OptionCount(mode) > 0) HoverTextRows(mode, x, y, s);
}

void ClickChoiceMode(int x, int y) {
  // Read once up front: the handlers change GameMode, and the later tests must keep to the mode
  // that was clicked.
  const int32_t mode = GameMode;
  const float s = PointerScale();
  using enum Bar;
  // A click that works a bar button chooses nothing.
  if (IsStoryChoiceMode(mode) || mode == kModeSingleChoice) {
    if (TryQuickSaveButtons(x, y, s)) return;
    if (TryBarButtons(mode, {Erase, Skip, Auto, Option, Save, Load, Exit, Voice}, x, y, s)) return;
    if (mode == kModeSingleChoice) ClickSingleRow(mode, x, y, s);
    else ClickRows(mode, x, y, s);
  } else if (mode == kModeSingleChoiceReduced) {
    if (TryBarButtons(mode, {Erase, Skip, Auto, Option, Exit, Voice}, x, y, s)) return;
    ClickSingleRow(mode, x, y, s);
  } else if (IsReplayChoiceMode(mode)) {
    // Replay modes try the rows before the bar, the reverse of the story modes, so a row wins over
    // a button that covers it.
    if (ClickRows(mode, x, y, s)) return;
    TryBarButtons(mode, {Voice, Erase, Option, Exit, Skip, Auto}, x, y, s);
  }
}
