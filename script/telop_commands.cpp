// The telop commands: a caption picture over the scene and a caption line on it, with
// their reveals and text effects (stepped by the window text effects).
#include <algorithm>
#include <cstring>

#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "scene/message_cells.h"
#include "scene/message_text.h"
#include "scene/transition.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/script_store.h"
#include "state/script_state.h"
#include "scene/message_view.h"
#include "script/skip_commands.h"

namespace {

// Caps only the cell count kept in text.SourceY; RenderMessage still receives the whole line.
constexpr int kMaxTelopCells = 78;

// Speed 0 is handled by the callers before they come here. Any value outside 1-3, negative ones
// included, gets 6200.
int32_t TelopRate(int32_t speed) {
  switch (speed) {
    case 1: return 1593;
    case 2: return 2800;
    case 3: return 4500;
    default: return 6200;
  }
}


// False while AdvSetActive is 0 or either number lies outside the table, so the index below is in
// range.
bool TelopPageRead() {
  if (!AdvSetActive) return false;
  if (ScriptNumber < 0 || ScriptNumber >= kReadMarkScripts || MessageIndex < 0 ||
      MessageIndex >= kReadMarksPerScript)
    return false;
  // The marks lie script after script: script 2, message 5 is at 2 * kReadMarksPerScript + 5.
  return ReadMarkTable[ScriptNumber * kReadMarksPerScript + MessageIndex] != 0;
}

// Rate equal to the cell count n marks a line with nothing left to type; Cmd_SetTelopMessage tests
// for this before it stores a start time.
void ShowWhole(TransitionRecord& text, int n) {
  text.State = 1;
  text.Width = 1;
  text.Rate = n;
}

// Milliseconds per cell / 10 of the player's text speed.
int32_t SpeedWidth() {
  switch (TextSpeed) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 6;
    default: return 12;
  }
}

}  // namespace

// a0 is the picture, a1 the id, a2 the fade speed. With a speed, the level starts at 0 and the
// script halts; with speed 0 the picture is at level 255 at once and the script goes on.
int Cmd_SetTelopMode(const ScriptArgs& a) {
  LoadRgbaImage(a.a[0], NextBackGroundBuffer, WorkBuffer, ScreenWidth, ScreenHeight);
  TransitionRecord& t = Rec(kRecTelop);
  // Keeps the message text's Y here, because Cmd_SetTelopMessage overwrites text.Y.
  // Cmd_EndTelopMode puts it back.
  t.Y = Rec(kRecText).Y;
  t.Id = a.a[1];
  t.Level = 0;
  GameMode = kModeChoiceBuild;
  Rec(kRecWindow).State = 0;
  Rec(kRecText).State = 0;
  SystemLocked = 1;
  if (a.a[2] == 0) {
    t.State = 1;
    t.Level = 255;
    return CommandDone;
  }
  t.State = 2;
  t.Rate = TelopRate(a.a[2]);
  TransitionStartTime = NowMs();
  ScriptRuns = 0;
  return CommandHalt;
}

// a0 is the game mode to go to, a1 the fade speed.
int Cmd_EndTelopMode(const ScriptArgs& a) {
  SceneLockGuard lock;
  ScriptRuns = 0;
  GameMode = a.a[0];
  SystemLocked = 0;
  TransitionRecord& t = Rec(kRecTelop);
  TransitionRecord& text = Rec(kRecText);
  t.State = 4;
  text.State = 0;
  text.Y = t.Y;
  text.Rate = 0;
  // Speed 0 replaces the fade-out state 4 set above with 0 and turns ScriptRuns back on, since no
  // fade is left to wait for.
  if (a.a[1] == 0) {
    t.State = 0;
    t.Level = 0;
    ScriptRuns = 1;
    return CommandDone;
  }
  t.Rate = TelopRate(a.a[1]);
  TransitionStartTime = NowMs();
  return CommandHalt;
}

// a0-a2 are the colour, a3 and a4 the text position, a5 and a6 the telop's source position, a7 the
// reveal, and a nonzero a8 keeps Ctrl from cutting the reveal short.
int Cmd_SetTelopMessage(const ScriptArgs& a) {
  SceneLockGuard lock;
  FillGlyphColorRgb(a.a[0], a.a[1], a.a[2]);
  TransitionRecord& text = Rec(kRecText);
  TransitionRecord& t = Rec(kRecTelop);
  text.X = a.a[3];
  text.Y = a.a[4];
  t.SourceX = a.a[5];
  t.SourceY = a.a[6];
  CellWidthLayout = 0;
  std::memset(WaitCellList, 0, sizeof WaitCellList);
  char line[kScriptTextSize];
  // Copies the full kScriptTextSize bytes whatever the text length, so a.s[0] must be a buffer of
  // at least that size. The forced last zero ends a text that fills it.
  std::memcpy(line, a.s[0], sizeof line);
  line[sizeof line - 1] = 0;
  const int n = GlyphMask ? std::min(RenderMessage(line, GlyphMask, true, 0, 0), kMaxTelopCells) : 0;
  text.SourceY = n;
  text.Id = 0;
  text.Level = 255;
  text.Rate = 0;
  text.Height = 0;
  text.Width = 0;
  text.State = 0x40;
  CurrentTransition = kRecText;
  ScriptRuns = 0;
  // A reveal outside 0-7 types at the slowest speed.
  const int32_t reveal = a.a[7] >= 0 && a.a[7] <= 7 ? a.a[7] : 3;
  bool whole = reveal == 0;
  switch (reveal) {
    case 1: text.Width = 3; break;
    case 2: text.Width = 6; break;
    case 3: text.Width = 12; break;
    case 4:
      // Reveal 4 follows the player's state: a held key test shows the line whole, a replayed or
      // already read page gets Rate = n, and other pages type at the player's text speed.
      if (KeyTestHolds()) {
        whole = true;
      } else if (ReadTextMode == 0 && (GameMode == kModeReplay || TelopPageRead())) {
        // Unlike ShowWhole, this leaves State at 0x40 and CurrentTransition on the text record, so
        // the line still passes through the typing state.
        text.Width = 1;
        text.Rate = n;
      } else {
        text.Width = SpeedWidth();
        if (text.Width == 1) text.Rate = n;
        if (CallFrame.CallActive && ReadTextMode == 0) {
          text.Width = 1;
          text.Rate = n;
        }
      }
      break;
    case 5:
    case 6:
    case 7:
      // The effect reveals keep their rate in the telop record, not in the text record, and both
      // records must carry state 0x200.
      t.Rate = reveal == 5 ? 50 : reveal == 6 ? 75 : 100;
      t.State = text.State = 0x200;
      CurrentTransition = 0;
      break;
  }
  if (whole) {
    ShowWhole(text, n);
    ScriptRuns = 1;
    CurrentTransition = 0;
  }
  if (a.a[8] != 0) {
    t.Width = 1;
  } else if (IsKeyDown(Key::Ctrl)) {
    CurrentTransition = 0;
    ShowWhole(text, n);
    ScriptRuns = 1;
  }
  std::memset(MessageCellText, 0, sizeof MessageCellText);
  // Only a line that still has cells to type gets a start time. Reveal 2 with 20 cells has Rate 0,
  // so the time is stored; a whole line has Rate 20 and stores 0.
  text.SourceX = text.Rate != n && reveal < 5 ? int32_t(NowMs()) : 0;
  return CommandDone;
}

// a0 is the speed, a1 the effect 0-3, a2 a variant of the effect.
int Cmd_EraseTelopMessage(const ScriptArgs& a) {
  TransitionRecord& text = Rec(kRecText);
  TransitionRecord& t = Rec(kRecTelop);
  t.Rate = 0;
  TransitionStartTime = NowMs();
  // Speed 0, and an effect this system does not know, take the line away at once.
  if (a.a[0] == 0 || a.a[1] < 0 || a.a[1] > 3) {
    t.State = 0;
    text.State = 0;
    TransitionStartTime = 0;
    return CommandDone;
  }
  // Effects 0 and 1 use the t.Rate set here; effects 2 and 3 replace it below with a rate chosen
  // by a2.
  switch (a.a[0]) {
    case 1: text.Width = 3, t.Rate = 1593; break;
    case 2: text.Width = 6, t.Rate = 2800; break;
    case 3: text.Width = 12, t.Rate = 4500; break;
    default: text.Width = 12, t.Rate = 6200; break;
  }
  ScriptRuns = 0;
  const uint32_t now = NowMs();
  switch (a.a[1]) {
    case 0:
      t.State = text.State = 0x10;
      break;
    case 1:
      t.State = text.State = 0x20;
      text.Rate = 0;
      text.SourceX = int32_t(now);
      break;
    case 2:
      t.State = text.State = 0x80;
      text.Rate = 0;
      text.SourceX = int32_t(now);
      t.Rate = a.a[2] == 0 ? 12 : a.a[2] == 1 ? 6 : 3;
      break;
    case 3:
      t.State = text.State = 0x100;
      text.Rate = 0;
      // Effect 3 starts from the value 255 where effects 1 and 2 store the time.
      text.SourceX = 255;
      t.Rate = a.a[2] == 1 ? 75 : 100;
      break;
  }
  // A nonzero a2 also shuts out the Ctrl shortcut, which would otherwise drop the line at once and
  // let the script run on.
  if (a.a[2] != 0) {
    t.Width = 1;
  } else if (IsKeyDown(Key::Ctrl)) {
    t.State = 1;
    text.State = 0;
    ScriptRuns = 1;
  }
  return CommandHalt;
}

// The fast-forward forms.

// At speed 0 the telop is shown at once; at any other it fades in while the run goes on.
int Skip_SetTelopMode(const ScriptArgs& a) {
  Cmd_SetTelopMode(a);
  if (a.a[2] == 0) return CommandDone;
  // Replaces the rate the command chose: speed 4 and above fades at 4500 here, not 6200.
  // ScriptRuns must be set again because the command cleared it.
  Rec(kRecTelop).Rate = a.a[2] == 1 ? 1593 : a.a[2] == 2 ? 2800 : 4500;
  ScriptRuns = 1;
  return CommandHalt;
}

// The line laid out and, unless it reveals itself, shown whole with the telop.
int Skip_SetTelopMessage(const ScriptArgs& a) {
  Cmd_SetTelopMessage(a);
  if (a.a[8] != 0) return CommandHalt;
  TransitionRecord& text = Rec(kRecText);
  Rec(kRecTelop).State = 1;
  // SourceY holds the cell count the command has just stored, so the line need not be laid out
  // again.
  ShowWhole(text, text.SourceY);
  CurrentTransition = 0;
  ScriptRuns = 1;
  return CommandHalt;
}
