// The choice commands: text choices in the message window, button choices, the single
// button and the custom choice window. They build the choice and stop the script; the
// pointer and key handlers pick the option.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "input/pointer_input.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "scene/choice_window.h"
#include "scene/message_cells.h"
#include "scene/message_text.h"
#include "scene/transition.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/skip_commands.h"
#include "script/message_commands.h"
#include "state/choice.h"
#include "state/display.h"
#include "state/input_state.h"
#include "state/parts.h"
#include "state/scene_state.h"
#include "state/script_state.h"

namespace {

// The joined text with its zero.
constexpr int kJoinedBytes = 256;
constexpr int kMaxChoiceTexts = 4;
// A custom window's text keeps to its line.
constexpr int kCustomTextBytes = 2 * 26;

// The ranges are the first bytes of two-byte Shift-JIS characters. The half-width katakana between
// them, 0xA1 to 0xDF, are single bytes.
bool LeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The length of `text` cut to at most `limit` bytes without splitting a character.
int CutOnCharacter(const char* text, int limit) {
  int i = 0;
  while (text[i] != 0) {
    // A lead byte right before the closing zero counts as one byte, or the step of two would jump
    // over the end of the text. With a limit of 5, three two-byte characters are cut to 4 bytes.
    const int w = LeadByte(uint8_t(text[i])) && text[i + 1] != 0 ? 2 : 1;
    if (i + w > limit) break;
    i += w;
  }
  return i;
}

// The texts from s0 up to the first empty one (at most four, each cut to `text_limit`
// bytes), joined with "/r" into `out` as far as it holds; the number of texts. A text that
// no longer fits still counts: the script has its branch.
int JoinChoiceTexts(const ScriptArgs& a, char (&out)[kJoinedBytes], int text_limit = kScriptTextSize) {
  std::memset(out, 0, sizeof out);
  int n = 0, length = 0;
  // An empty text ends the list, so texts behind a gap are not used.
  for (int k = 0; k < kMaxChoiceTexts && k < kScriptTextSlots && a.s[k][0] != 0; ++k, ++n) {
    if (k > 0) {
      // The loop's own step still counts this text. At length 254 the two bytes of "/r" would pass
      // the limit of 255 and are left out; at 253 they fit and the text after them is cut to
      // nothing.
      if (length + 2 > kJoinedBytes - 1) continue;
      out[length++] = '/';
      out[length++] = 'r';
    }
    const int take = CutOnCharacter(a.s[k], std::min(text_limit, kJoinedBytes - 1 - length));
    std::memcpy(out + length, a.s[k], size_t(take));
    length += take;
  }
  out[length] = 0;
  return n;
}

// A choice with too few texts is not shown; the script goes on.
bool TooFewTexts(const ScriptArgs& a, int n, int least) {
  if (n >= least) return false;
  std::fprintf(stderr, "script %d statement %d: %s with %d text(s) is not shown\n", int(ScriptNumber),
               int(StatementCount), a.name, n);
  return true;
}

// The texts laid out into WorkBuffer, one 32-row block a line.
int LayOutChoiceTexts(char* text) {
  if (!WorkBuffer) return 0;
  return RenderMessage(text, WorkBuffer, true, 0, 1, kGlyphLayerHeight);
}

// Enter may still be down from reading on when the choice opens; dropping the latched release
// keeps it from counting as a pick.
void KeepEnterFromPicking() {
  if (IsKeyDown(Key::Enter)) KeyUpLatch = 0;
}

// The common end of the button and custom choices.
void HandOver() {
  MessageBackup = MessageHistory[1];
  SetHistoryCursor(1);
  ClickWaitCount = 0;
  ScriptRuns = 0;
  KeepEnterFromPicking();
  // -1 means that no option is chosen by keys yet.
  ChoiceKeyIndex = -1;
  AutoDelay = 0;
}

// The modes for two, three and four options follow one another, so `n` must be at least 2: 2 gives
// the base mode, 4 the base plus 2. The mode passed in is the one before the choice, not the
// current one.
int32_t ChoiceModeFor(int32_t opened_from, int n) {
  const bool story = opened_from == kModeStory || IsStoryChoiceMode(opened_from);
  return (story ? kModeChoice : kModeReplayChoice) + n - 2;
}

// The text choices: the options shown whole in the message window.
int TextChoice(const ScriptArgs& a, bool timed) {
  char joined[kJoinedBytes];
  const int n = JoinChoiceTexts(a, joined);
  if (TooFewTexts(a, n, 2)) return CommandDone;
  TransitionRecord& text = Rec(kRecText);
  text.X = 128;
  Rec(kRecHoverHighlight).State = 0;
  const int c = GlyphMask ? RenderMessage(joined, GlyphMask, true, 0, 1) : 0;
  text.SourceY = text.Rate = c;
  text.State = 1;
  text.Level = 255;
  const int32_t mode = GameMode;
  PreviousGameMode = mode;
  GameMode = (mode == kModeStory || mode == kModeChoice || mode == kModeChoice2) ? kModeChoice + n - 2
                                                                                 : kModeReplayChoice + n - 2;
  // The timed form moves the history on and fills a new entry; the other form wipes and reuses
  // entry 0. This has to come before `m` is filled.
  if (timed) AdvanceMessageHistory();
  MessageRecord& m = MessageHistory[0];
  if (!timed) std::memset(&m, 0, sizeof m);
  SetMessageText(&m, joined);
  m.Color[0] = m.Color[1] = m.Color[2] = 255;
  BuildMessageCellText(m.Text);
  ClickWaitCount = 0;
  ScriptRuns = 0;
  if (timed) {
    ChoiceTimeLimit.Flags = 1;
    ChoiceTimeLimit.StartTime = NowMs();
    ChoiceTimeLimit.LimitMs = a.a[3];
    // Whole steps of 488 ms, rounded down: a limit of 5000 gives 10.
    ChoiceTimeLimit.Digit = a.a[3] / 488;
    KeyUpLatch = 0;
    return CommandDone;
  }
  KeepEnterFromPicking();
  AutoDelay = 0;
  ChoiceKeyIndex = -1;
  return CommandHalt;
}

enum class ButtonVariant { Ex, ExM, ExPlus, TM };

// The buttons at widths other than 1024 (and for SetSelectTM at every width).
void LayOutButtons(int32_t kind, int n, const int32_t look[4]) {
  // The rows are 78 apart, with 48-high buttons, and each group is centred near row 270: two span
  // 206 to 332, three 168 to 372, four 128 to 410.
  static const int32_t two[] = {206, 284, 284, 362}, three[] = {168, 246, 324, 362},
                       four[] = {128, 206, 284, 362};
  const int32_t* row = n == 2 ? two : n == 3 ? three : four;
  TransitionRecord& r = Rec(kRecChoiceButtons);
  if (kind < kChoiceKindStatic || kind > kChoiceKindBothSides) kind = kChoiceKindStatic;
  r.Level = kind;
  for (int i = 0; i < kChoiceButtonCount; ++i) {
    PartRecord& b = ScreenObjectTable[i];
    b.X = 76;
    b.Y = row[i];
    b.Width = 664;
    b.Height = 48;
    b.SourceX = 76;
    b.SourceY = look[i];
    b.Kind = 1;
    if (kind == kChoiceKindFlyApart) {
      b.Y = 246;
    } else if (kind == kChoiceKindSlideIn) {
      b.X = 0;
      // The start widths are 0, -120, -240 and so on, so each button is 120 behind the one before
      // it.
      b.Width = -120 * i;
      b.Kind = 0;
    } else if (kind == kChoiceKindDropIn) {
      b.Y = 0;
    } else if (kind == kChoiceKindBothSides) {
      // Even buttons start at the left edge and odd ones at the right edge, all with no width.
      b.X = i % 2 == 0 ? 0 : 800;
      b.SourceX = i % 2 == 0 ? 720 : 80;
      b.Width = 0;
    }
  }
  // Nothing moves in this kind, so the choice is opened here at once. The other kinds leave
  // GameMode at kModeChoiceBuild. PreviousGameMode is used because GameMode has already been
  // overwritten.
  if (kind == kChoiceKindStatic) {
    GameMode = ChoiceModeFor(PreviousGameMode, n);
    r.Rate = n;
    r.State = 1;
    ScriptRuns = 0;
    CurrentTransition = 0;
  } else if (kind == kChoiceKindFlyApart || kind == kChoiceKindDropIn) {
    PlaySoundByCode(0x40000, 4);
    r.Rate = n;
  }
}

// `built_in`: the built-in button layouts at every screen width.
int ButtonChoice(const ScriptArgs& a, ButtonVariant v, bool built_in = false) {
  SceneLockGuard lock;
  char joined[kJoinedBytes];
  const int n = JoinChoiceTexts(a, joined);
  // Leaves before any state is changed, so the script can simply go on.
  if (TooFewTexts(a, n, 2)) return CommandDone;
  ScriptRuns = 0;
  CurrentTransition = kRecChoiceButtons;
  Rec(kRecHoverHighlight).State = 0;
  TransitionRecord& r = Rec(kRecChoiceButtons);
  r.SourceY = LayOutChoiceTexts(joined);
  r.Rate = 0;
  r.State = kChoiceAnimating;
  r.Level = 0;
  r.Id = n - 2;
  r.Y = 0;
  PartRecord& bar = ScreenObjectTable[kObjChoiceBar];
  if (v == ButtonVariant::TM) {
    bar = PartRecord{};
    bar.Y = 400;
    bar.Width = 800;
    bar.Height = 32;
    bar.SourceY = 340;
    bar.Kind = kChoiceBarCounting;
    bar.Extra2 = a.a[1];
  }
  PreviousGameMode = GameMode;
  GameMode = kModeChoiceBuild;
  SkipFlag = 0;
  // The timed form must not clear the table: its countdown bar was written above. It relies on
  // LayOutButtons to set the fields of the buttons.
  if (v != ButtonVariant::TM) std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
  int32_t look[4];
  // `look` is the button's row in the picture: 96 when the option's flag is set, 48 when not.
  // ExPlus finds its flags from a[2] on; TM has one argument more and finds them from a[3] on.
  for (int k = 0; k < 4; ++k) {
    switch (v) {
      case ButtonVariant::Ex: look[k] = 48; break;
      case ButtonVariant::ExM: look[k] = 96; break;
      case ButtonVariant::ExPlus: look[k] = ChoiceFlagSet(a.a[1], a.a[2 + k]) ? 96 : 48; break;
      case ButtonVariant::TM: look[k] = ChoiceFlagSet(a.a[2], a.a[3 + k]) ? 96 : 48; break;
    }
  }
  // At this width SetupChoiceButtons places the buttons. TM and the fast-forward form, which
  // passes `built_in`, use LayOutButtons instead.
  if (ScreenWidth == 1024 && v != ButtonVariant::TM && !built_in) {
    const int32_t flags[4] = {a.a[2], a.a[3], a.a[4], a.a[5]};
    SetupChoiceButtons(a.a[0], a.a[1], flags);
    if (v == ButtonVariant::ExM)
      for (int i = 0; i < kChoiceButtonCount; ++i) ScreenObjectTable[i].SourceY = 96;
  } else {
    LayOutButtons(a.a[0], n, look);
  }
  if (v == ButtonVariant::TM) {
    MessageBackup = MessageHistory[1];
    SetLastHoveredChoice(kChoiceCountdownStart);
    SetHistoryCursor(1);
    bar.AltSourceY = kChoiceCountdownStart;
    PartRecord& frame = ScreenObjectTable[kObjChoiceBarFrame];
    // Copied once the bar is complete, so the frame shares its place and countdown start; the
    // fields that differ are set after the copy.
    frame = bar;
    frame.SourceY = 372;
    frame.Height = 0;
    frame.Kind = 0;
    LoadSelectSe();
  }
  HandOver();
  return CommandHalt;
}

}  // namespace

int Cmd_SetSelect(const ScriptArgs& a) { return TextChoice(a, false); }
int Cmd_SetSelectPlusPlus(const ScriptArgs& a) { return TextChoice(a, true); }
int Cmd_SetSelectEx(const ScriptArgs& a) { return ButtonChoice(a, ButtonVariant::Ex); }
int Skip_SetSelectEx(const ScriptArgs& a) {
  ButtonChoice(a, ButtonVariant::Ex, true);
  // Returned whatever ButtonChoice answers, so fast-forward stops at this statement.
  return CommandStopPoint;
}
int Cmd_SetSelectExM(const ScriptArgs& a) { return ButtonChoice(a, ButtonVariant::ExM); }
int Cmd_SetSelectExPlus(const ScriptArgs& a) { return ButtonChoice(a, ButtonVariant::ExPlus); }
int Cmd_SetSelectTM(const ScriptArgs& a) { return ButtonChoice(a, ButtonVariant::TM); }

int Cmd_SetSelectSingle(const ScriptArgs& a) {
  char text[kJoinedBytes] = {};
  // At most 255 bytes go into the zeroed array, so the closing zero is already there.
  std::memcpy(text, a.s[0], size_t(CutOnCharacter(a.s[0], kJoinedBytes - 1)));
  if (TooFewTexts(a, text[0] != 0 ? 1 : 0, 1)) return CommandDone;
  TransitionRecord& r = Rec(kRecChoiceButtons);
  r.SourceY = LayOutChoiceTexts(text);
  ScriptRuns = 0;
  CurrentTransition = kRecChoiceButtons;
  Rec(kRecHoverHighlight).State = 0;
  r.Rate = 0;
  r.State = kChoiceAnimating;
  r.Level = kChoiceKindSingleIn;
  r.Id = 0;
  r.Y = 0;
  PreviousGameMode = GameMode;
  GameMode = kModeChoiceBuild;
  SkipFlag = 0;
  std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
  PartRecord& b = ScreenObjectTable[0];
  // X and Width stay 0 from the clearing above, so the button starts at the left edge without
  // width.
  b.Y = 246;
  b.Height = 48;
  b.SourceX = 76;
  b.SourceY = ChoiceFlagSet(a.a[0], a.a[1]) ? 96 : 48;
  b.Kind = 1;
  HandOver();
  return CommandHalt;
}

int Cmd_SetSelectCst(const ScriptArgs& a) {
  char joined[kJoinedBytes];
  const int n = JoinChoiceTexts(a, joined, kCustomTextBytes);
  if (TooFewTexts(a, n, 1)) return CommandDone;
  // Comes before the lock and the mode change: if the definition cannot be loaded, no choice is
  // left half open.
  if (!LoadChoiceWindowDefinition(a.a[0], a.a[1])) return CommandHalt;
  SceneLockGuard lock;
  TransitionRecord& w = Overlay(kOvlCustomChoice);
  w.State = a.a[2] == 1 ? 2 : a.a[2] == 2 ? 4 : a.a[2] == 3 ? 8 : 1;
  w.Id = a.a[0];
  w.Rate = a.a[1];
  // A value of 10 in a[3] means nothing is marked. Otherwise options 1 to 4 take a[4] to a[7].
  if (a.a[3] != 10)
    for (int k = 1; k <= 4; ++k) MarkChoiceRead(a.a[3], a.a[3 + k], k);
  PreviousGameMode = GameMode;
  GameMode = kModeCustomSelect;
  Rec(kRecChoiceButtons).SourceY = LayOutChoiceTexts(joined);
  HandOver();
  // All four texts are set, those past `n` to an empty one, so that no text of an earlier choice
  // remains. kChoiceTextBytes must exceed the 52-byte cut by at least the closing zero.
  for (int k = 0; k < kMaxChoiceTexts; ++k) {
    char text[kChoiceTextBytes] = {};
    if (k < n) std::memcpy(text, a.s[k], size_t(CutOnCharacter(a.s[k], kCustomTextBytes)));
    SetChoiceText(text, k + 1);
  }
  return CommandHalt;
}
