// The choice buttons: their layout at 1024 wide, record 22's animation, the countdown bar
// of a timed choice and its end.
#include <algorithm>
#include <climits>
#include <cstring>

#include "core/game_state.h"
#include "core/system_ini.h"
#include "input/pointer_input.h"
#include "media/sound_dispatcher.h"
#include "scene/choice_window.h"
#include "scene/transition.h"
#include "script/script_store.h"
#include "state/choice.h"
#include "state/message.h"
#include "state/parts.h"
#include "state/scene_state.h"
#include "state/script_state.h"

namespace {

// Places the choice buttons in the first records of ScreenObjectTable and moves them in and out
// one step at a time. SetupChoiceButtons gives them their starting places for an entry kind, and
// StepChoiceButtons then moves them while record 22's State has the kChoiceAnimating bit, picking
// the motion by Level. A finished entry sets the choice mode, in which TickChoiceFlash counts the
// bar down. AcknowledgeChoice answers a countdown that has run out; for slide-in buttons it enters
// kModeChoiceBuild, where TickChoiceFlash later starts the leaving motion, and the end of that
// lets the script run again.
constexpr int32_t kButtonWidth = 664;
constexpr int32_t kButtonHeight = 48;
constexpr int32_t kLookPlain = 48;
constexpr int32_t kLookChosen = 96;

PartRecord& Button(int i) { return ScreenObjectTable[i]; }
PartRecord& Bar() { return ScreenObjectTable[kObjChoiceBar]; }
bool BarHasState() { return Bar().Kind != 0; }

void PlayButtonSound() { PlaySoundByCode(0x40000, 4); }

// The buttons of record 22: Id + 2, at most four.
int ButtonCount() { return std::clamp(Rec(kRecChoiceButtons).Id + 2, 1, kChoiceButtonCount); }

// The y of button i of c at 1024 wide (unused records take the four-button row).
int32_t RowY1024(int c, int i) {
  static const int32_t two[] = {233, 340, 340, 447}, three[] = {176, 286, 397, 447},
                       four[] = {126, 233, 340, 447};
  // A count of 1 also takes the four-button table, so a single button lies at 126.
  const int32_t* row = c == 2 ? two : c == 3 ? three : four;
  return row[std::clamp(i, 0, 3)];
}
int32_t RowY800(int c, int i) {
  static const int32_t two[] = {206, 284, 284, 362}, three[] = {168, 246, 324, 362},
                       four[] = {128, 206, 284, 362};
  const int32_t* row = c == 2 ? two : c == 3 ? three : four;
  return row[std::clamp(i, 0, 3)];
}
// The rows the dropping and flying buttons settle on at the current width.
int32_t TargetY(int c, int i) { return ScreenWidth == 800 ? RowY800(c, i) : RowY1024(c, i); }

// The sum is made in 64 bits, so a coordinate stops at the int32 limits instead of overflowing.
void AddClamped(int32_t& v, int64_t d) { v = int32_t(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX)); }

// The end of an entry animation: the choice mode is set.
void EndEntry(int32_t kind) {
  TransitionRecord& r = Rec(kRecChoiceButtons);
  const int c = ButtonCount();
  r.State = 1;
  r.Rate = c;
  CurrentTransition = 0;
  // Read before the last lines overwrite PreviousGameMode. The mode encodes the button count:
  // three buttons give the base mode + 1.
  const int32_t p = PreviousGameMode;
  GameMode = (p == kModeStory || IsStoryChoiceMode(p)) ? kModeChoice + c - 2 : kModeReplayChoice + c - 2;
  // A bar in use starts its countdown only now, full and with its frame counter at 0, so the time
  // of the animation is not taken from the player.
  if (BarHasState()) {
    Bar().Value = 255;
    Bar().Extra1 = 0;
    Bar().AltSourceY = kChoiceCountdownStart;
  }
  if (kind == kChoiceKindFlyApart || kind == kChoiceKindDropIn || kind == kChoiceKindBothSides)
    PreviousGameMode = kModeStory;
}

// The choice is over: the script goes on in the story or the replay.
void EndLeaving(int32_t story_mode) {
  GameMode = story_mode;
  CurrentTransition = 0;
  ScriptRuns = 1;
  ChoiceTimeLimit.Flags = 0;
  Rec(kRecChoiceButtons).State = 0;
  RestoreWindowButtonOffset();
}

// r.Y counts the steps. Four of them spread the buttons from the common start at 286, and the
// fifth call puts them on their exact rows. With two buttons at 1024 wide the upper one goes 286,
// 274, 262, 250, 238 and then jumps to 233.
void StepFlyApart(TransitionRecord& r, int c) {
  if (r.Y < 4) {
    if (c == 2) {
      AddClamped(Button(0).Y, -12);
      AddClamped(Button(1).Y, 12);
    } else if (c == 3) {
      AddClamped(Button(0).Y, -19);
      AddClamped(Button(2).Y, 19);
    } else {
      AddClamped(Button(0).Y, -24);
      AddClamped(Button(1).Y, -12);
      AddClamped(Button(2).Y, 12);
      AddClamped(Button(3).Y, 24);
    }
    r.Y += 1;
    return;
  }
  for (int i = 0; i < c; ++i) Button(i).Y = TargetY(c, i);
  EndEntry(kChoiceKindFlyApart);
}

// Each button first grows by 96 a step, then takes its full width and moves right by 40, and at
// last jumps to SourceX. Button 0 has widths 96 to 576 in six steps, X 40 and 80 in the next two
// and 186 in the ninth.
void StepSlideIn(int c) {
  int finished = 0;
  for (int i = 0; i < c; ++i) {
    PartRecord& b = Button(i);
    if (b.Width <= 544) {
      AddClamped(b.Width, 96);
      // A negative width is a delay: button 1 starts at -120, passes -24 and appears at 72 in its
      // second step. Kind turns 1 there, so its sound plays once.
      if (b.Kind == 0 && b.Width >= 0) {
        b.Kind = 1;
        PlayButtonSound();
      }
      continue;
    }
    b.Width = kButtonWidth;
    if (b.X < 76) {
      AddClamped(b.X, 40);
    } else {
      b.X = b.SourceX;
      // A settled button comes through here again on each later step, so the count reaches c only
      // when the last one has settled as well.
      ++finished;
    }
  }
  if (finished == c) EndEntry(kChoiceKindSlideIn);
}

void StepDropIn(TransitionRecord& r, int c) {
  // The last step number that still moves the buttons, counted from 0. With two buttons six steps
  // run; the lower one is then at 240 and the seventh call sets it on its row.
  const int limit = c == 2 ? 5 : c == 3 ? 7 : 8;
  if (r.Y <= limit) {
    for (int i = 0; i < c; ++i) {
      PartRecord& b = Button(i);
      const int32_t target = TargetY(c, i);
      if (int64_t(b.Y) < int64_t(target) - 40) AddClamped(b.Y, 40);
      else b.Y = target;
    }
    r.Y += 1;
    return;
  }
  for (int i = 0; i < c; ++i) Button(i).Y = TargetY(c, i);
  EndEntry(kChoiceKindDropIn);
}

// Kind 4's settled place: at 1024 wide the buttons' own, elsewhere the narrower row.
struct Settled {
  int32_t x, source_x, width;
};
Settled SettledPlace() { return ScreenWidth == 1024 ? Settled{186, 186, kButtonWidth} : Settled{80, 80, 656}; }
bool Arrived(const PartRecord& b) {
  const Settled s = SettledPlace();
  return b.X == s.x && b.SourceX == s.source_x && b.Width == s.width;
}
void Settle(PartRecord& b) {
  const Settled s = SettledPlace();
  b.X = s.x;
  b.SourceX = s.source_x;
  b.Width = s.width;
}

// Even buttons grow out of the left edge and odd ones come in from the right, each waiting for the
// one before it. A break holds back the later buttons too. Button 1 starts in the step that brings
// button 0 to a width of 160, and button 2 once button 1 has come to X 640 or less.
void StepBothSides(int c) {
  const bool wide = ScreenWidth == 1024;
  for (int i = 0; i < c; ++i) {
    if (i == 1 && Button(0).Width < 160 && !Arrived(Button(0))) break;
    if (i == 2 && Button(1).X > 640) break;
    if (i == 3 && Button(2).Width < 160 && !Arrived(Button(2))) break;
    PartRecord& b = Button(i);
    if (Arrived(b)) continue;
    if (i % 2 == 0) {
      if (b.Width < 640) {
        // SourceX falls as Width grows, so the right end of the source stays fixed and the
        // button's right part shows first. At 1024 wide, 944 and 0 become 864 and 80 after one
        // step.
        AddClamped(b.SourceX, -80);
        AddClamped(b.Width, 80);
      } else {
        AddClamped(b.X, 80);
        // At 1024 wide X 80 is not yet past 105, so a second move to 160 triggers the settling; at
        // 800 wide the first move to 80 does.
        if (wide ? b.X > 105 : b.X >= 80) Settle(b);
      }
    } else {
      AddClamped(b.X, -80);
      AddClamped(b.Width, 80);
      if (wide ? b.X < 187 : b.X <= 80) {
        Settle(b);
        Button(i - 1).Width = SettledPlace().width;
      }
    }
  }
  if (Arrived(Button(c - 1))) {
    for (int i = 0; i < c; ++i) Settle(Button(i));
    EndEntry(kChoiceKindBothSides);
  }
}

// The width of a button that runs past the right edge: a multiple of 8 inside the screen.
void ClipToScreen(PartRecord& b) {
  // Rounded down to a multiple of 8: at X 426 on a 1024 screen 598 pixels remain, which gives 592.
  // A button wholly outside gets width 0.
  if (int64_t(b.X) + b.Width > ScreenWidth) b.Width = int32_t(std::max<int64_t>(int64_t(ScreenWidth) - b.X, 0) / 8 * 8);
}

// Only buttons with bit 4 in Kind move, and each one releases the next when it passes sound_x.
// From 186 at 1024 wide, X runs 266, 346, 426, so the next button is released in the third step
// and already moves in that same step, because the loop reaches it afterwards.
void StepLeaving(int c) {
  const int32_t sound_x = ScreenWidth == 800 ? 316 : 426;
  for (int i = 0; i < c; ++i) {
    PartRecord& b = Button(i);
    if (!(b.Kind & 4)) continue;
    if (b.X < ScreenWidth) {
      const int32_t before = b.X;
      AddClamped(b.X, 80);
      // Passing the sound's place (not only landing on it) hands over to the next button,
      // so buttons that start off the 80-pixel grid leave too.
      if (before < sound_x && b.X >= sound_x) {
        PlaySoundByCode(1, 5);
        if (i + 1 < c) Button(i + 1).Kind = 4;
      }
    }
    ClipToScreen(b);
    if (b.X >= ScreenWidth) {
      b.Kind = 0;
      if (i == c - 1) {
        // PreviousGameMode must still hold the choice mode in which the choice was made, as
        // AcknowledgeChoice stores it; it decides between replay and story.
        EndLeaving(IsReplayChoiceMode(PreviousGameMode) ? kModeReplay : kModeStory);
        // This clears the countdown bar along with the buttons, since they share the table. The
        // return matters: b refers to a cleared record from here on.
        std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
        return;
      }
    }
  }
}

// Rate stays 0 until the button has arrived and then becomes 1. The width grows to 576 first;
// after that X goes 0, 40, and the next move to 80 is set back to 76.
void StepSingleIn(TransitionRecord& r) {
  PartRecord& b = Button(0);
  r.Rate = 0;
  if (b.Width == 0) PlayButtonSound();
  if (b.Width <= 544) {
    AddClamped(b.Width, 96);
    return;
  }
  AddClamped(b.X, 40);
  if (b.X > 75) {
    b.X = 76;
    r.Rate = 1;
    r.State = 1;
    CurrentTransition = 0;
    const int32_t p = PreviousGameMode;
    GameMode = (p == kModeStory || IsStoryChoiceMode(p) || p == kModeSingleChoice) ? kModeSingleChoice
                                                                                    : kModeSingleChoiceReduced;
  }
}

void StepSingleOut() {
  PartRecord& b = Button(0);
  if ((b.Kind & 4) && b.X < ScreenWidth) {
    AddClamped(b.X, 80);
    // An exact match suffices for a button that starts at 76, where the entry leaves it: 156, 236,
    // 316.
    if (b.X == 316) PlaySoundByCode(1, 5);
    // Clipped to 796 - x whatever the screen width, as the original does.
    if (int64_t(b.X) + b.Width > ScreenWidth) b.Width = int32_t(std::max<int64_t>(796 - int64_t(b.X), 0));
  }
  if (b.X >= ScreenWidth) {
    b.Kind = 0;
    EndLeaving(PreviousGameMode == kModeSingleChoiceReduced ? kModeReplay : kModeStory);
    if (BarHasState()) Bar() = PartRecord{};
  }
}

}  // namespace

bool ChoiceFlagSet(int32_t bank, int32_t n) {
  if (bank == 0) return n >= 0 && n < kFlagCount && FlagTable[n] != 0;
  // Bank 0 is FlagTable, so the OmakeTable banks count from 1 and are shifted down by one for the
  // index.
  if (bank < 1 || bank > kOmakeBanks) return false;
  return n >= 0 && n < kOmakeEntries && OmakeTable[bank - 1][n] != 0;
}

void RestoreWindowButtonOffset() {
  TransitionRecord& bar = Rec(kRecButtonBar);
  if (bar.State == 0) return;
  // The offset is 28 when the bar's Id is 1 or while the quick-save message is active. A bar with
  // State 0 keeps the Width it has.
  bar.Width = (bar.Id == 1 || Rec(kRecQuickSaveMessage).State != 0) ? 28 : 0;
}

// Fills the records of all buttons, also those beyond the current count, so flags must hold an
// entry for each. An unknown kind becomes the static one. The static kind is complete on return;
// for the others State is left alone here, and StepChoiceButtons moves nothing until it has the
// kChoiceAnimating bit.
bool SetupChoiceButtons(int32_t kind, int32_t bank, const int32_t flags[4]) {
  TransitionRecord& r = Rec(kRecChoiceButtons);
  const int c = ButtonCount();
  auto look = [&](int i) { return ChoiceFlagSet(bank, flags[i]) ? kLookChosen : kLookPlain; };
  if (kind < kChoiceKindStatic || kind > kChoiceKindBothSides) kind = kChoiceKindStatic;
  for (int i = 0; i < kChoiceButtonCount; ++i) {
    PartRecord& b = Button(i);
    b.Height = kButtonHeight;
    b.SourceX = 186;
    b.SourceY = look(i);
    b.Kind = 1;
    b.X = 186;
    b.Width = kButtonWidth;
    b.Y = RowY1024(c, i);
    switch (kind) {
      case kChoiceKindStatic:
        b.SourceY = kLookPlain;
        break;
      case kChoiceKindFlyApart:
        b.Y = 286;
        break;
      case kChoiceKindSlideIn:
        b.X = 0;
        // The staggered negative widths make the buttons appear one after another: 0, -120, -240,
        // -360. StepSlideIn plays their sounds, so none is played below for this kind.
        b.Width = -120 * i;
        b.Kind = 0;
        break;
      case kChoiceKindDropIn:
        b.Y = 0;
        break;
      case kChoiceKindBothSides:
        b.X = i % 2 == 0 ? 0 : ScreenWidth;
        b.Width = 0;
        b.SourceX = i % 2 == 0 ? ScreenWidth - 80 : 80;
        break;
    }
  }
  r.Level = kind;
  switch (kind) {
    case kChoiceKindStatic: {
      const int32_t p = PreviousGameMode;
      GameMode = (p == kModeStory || IsStoryChoiceMode(p)) ? kModeChoice + c - 2 : kModeReplayChoice + c - 2;
      r.Rate = c;
      r.State = 1;
      ScriptRuns = 0;
      CurrentTransition = 0;
      break;
    }
    case kChoiceKindFlyApart:
    case kChoiceKindDropIn:
      PlayButtonSound();
      r.Rate = c;
      break;
    case kChoiceKindBothSides:
      PlayButtonSound();
      break;
    default:
      break;
  }
  return true;
}

bool StepChoiceButtons() {
  TransitionRecord& r = Rec(kRecChoiceButtons);
  if (!(r.State & kChoiceAnimating)) return true;
  const int c = ButtonCount();
  switch (r.Level) {
    case kChoiceKindFlyApart: StepFlyApart(r, c); break;
    case kChoiceKindSlideIn: StepSlideIn(c); break;
    case kChoiceKindDropIn: StepDropIn(r, c); break;
    case kChoiceKindBothSides: StepBothSides(c); break;
    case kChoiceKindLeaving: StepLeaving(c); break;
    case kChoiceKindSingleIn: StepSingleIn(r); break;
    case kChoiceKindSingleOut: StepSingleOut(); break;
    default: EndEntry(kChoiceKindStatic); break;
  }
  // The bar fades in during the animation by 25 a step; from 230 on it goes straight to 255, so
  // Value never passes that.
  if (BarHasState()) Bar().Value = Bar().Value >= 230 ? 255 : Bar().Value + 25;
  return true;
}

// In a choice mode, Extra2 calls make one step of the countdown. The bar runs out one full step
// after AltSourceY has reached 0: with Extra2 3 and AltSourceY 2 it is 0 after six calls and the
// ninth sets kChoiceBarRunOut.
int TickChoiceFlash() {
  PartRecord& bar = Bar();
  const int32_t mode = GameMode;
  if (IsStoryChoiceMode(mode) || IsReplayChoiceMode(mode)) {
    if (!(bar.Kind & kChoiceBarCounting)) return 1;
    // A step length below one counts every frame.
    const int32_t length = std::max(bar.Extra2, 1);
    bar.Extra1 = std::max(bar.Extra1, 0) + 1;
    if (bar.Extra1 >= length) {
      bar.Extra1 = 0;
      if (bar.AltSourceY <= 0) bar.Kind = kChoiceBarRunOut;
      else bar.AltSourceY -= 1;
    }
  } else if (mode == kModeChoiceBuild) {
    if (!(bar.Kind & kChoiceBarHandled)) return 1;
    bar.Extra1 = std::max(bar.Extra1, 0) + 1;
    // Thirty calls pass before the buttons leave. Only button 0 is released here; StepLeaving
    // passes the release on to the others.
    if (bar.Extra1 >= 30) {
      TransitionRecord& r = Rec(kRecChoiceButtons);
      bar.Kind = kChoiceBarLeaving;
      r.Rate = 0;
      r.Level = kChoiceKindLeaving;
      r.State = kChoiceAnimating;
      CurrentTransition = kRecChoiceButtons;
      Rec(kRecHoverHighlight).State = 0;
      Button(0).Kind = 4;
      RestoreWindowButtonOffset();
    }
  }
  return 1;
}

void SetLastHoveredChoice(int32_t n) { LastHoveredChoice = n; }

bool AcknowledgeChoice() {
  const int32_t mode = GameMode;
  int c = ButtonCount();
  // In a choice mode the count comes from the mode itself, the reverse of what EndEntry stored
  // there, and not from record 22.
  if (IsStoryChoiceMode(mode)) c = mode - kModeChoice + 2;
  else if (IsReplayChoiceMode(mode)) c = mode - kModeReplayChoice + 2;
  SetHistoryCursor(0);
  PlaySoundByCode(1, 14);
  if (PendingName.Set) {
    MessageHistory[1].NameIndex = PendingName.Index;
    PendingName.Set = 0;
  }
  ScreenObjectTable[kObjChoiceBarFrame].Kind = 1;
  TransitionRecord& r = Rec(kRecChoiceButtons);
  if (r.Level == kChoiceKindSlideIn) {
    Bar().Extra1 = 0;
    // StepLeaving takes its button count from Id, so Id must agree with the count found above.
    r.Id = c - 2;
    PreviousGameMode = mode;
    GameMode = kModeChoiceBuild;
    // One more than the last button's number, so that no button's own branch is taken: with three
    // buttons the count is 4.
    SkipPastChar('#', c + 1);
  }
  return true;
}
