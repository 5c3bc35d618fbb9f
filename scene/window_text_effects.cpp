// The window text effects of the telop (record 31 and the text of record 6) and the
// countdown of a timed choice: steps of UpdateEffects.
#include <algorithm>
#include <climits>

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "media/sound_device.h"
#include "platform/clock.h"
#include "scene/choice_window.h"
#include "scene/screen_effects.h"
#include "scene/transition.h"
#include "state/choice.h"
#include "state/parts.h"

namespace {

// The difference is cut to 32 bits and read as signed, so it survives a wrap of the clock: from
// 4294967290 to 10 gives 16. A start in the future gives a negative time.
int64_t Since(uint32_t then) { return int32_t(NowMs() - then); }

// Cells typed since the record's start at its cell time.
int32_t TypedCells(const TransitionRecord& text) {
  // Width is the time per cell in units of 10 ms: with Width 3, 95 ms give 3 cells. The minimum of
  // 1 avoids a division by zero.
  const int64_t cell_ms = std::max<int64_t>(int64_t(text.Width) * 10, 1);
  return int32_t(std::clamp<int64_t>(Since(uint32_t(text.SourceX)) / cell_ms, 0, INT32_MAX));
}

// The end of the effects that take the line away.
void EndLineGone(TransitionRecord& t, TransitionRecord& text) {
  // CurrentTransition is left alone; a caller that wants it cleared does so itself.
  text.State = 0;
  t.State = 1;
  ScriptRuns = 1;
}

void StepTextEffect(TransitionRecord& t, TransitionRecord& text) {
  const int32_t s = t.State;
  const int32_t cells = std::max(text.SourceY, 0);
  if (s & (0x10 | 0x40)) {
    // Fades down from 255. The line is gone once the computed level passes 255, not when it
    // reaches it.
    const int32_t level = 255 - LevelAt(Since(TransitionStartTime), t.Rate);
    if (level < 0) {
      text.Level = 0;
      EndLineGone(t, text);
    } else {
      text.Level = level;
    }
  } else if (s & 0x20) {
    text.Rate = TypedCells(text);
    if (text.Rate >= cells) {
      text.Level = 0;
      EndLineGone(t, text);
    }
  } else if (s & 0x80) {
    text.Rate = TypedCells(text);
    // Waits t.Rate further cell times after the last cell: 20 cells with Rate 5 end at a count of
    // 26. The 64-bit sum cannot overflow.
    if (int64_t(text.Rate) > int64_t(cells) + t.Rate) {
      text.Rate = 0;
      CurrentTransition = 0;
      EndLineGone(t, text);
    }
  } else if (s & 0x100) {
    // SourceX is a level here, not a start time. From 255 with Rate 64 it goes 191, 127, 63, then
    // below zero, so a cell takes four steps. The minimum of 1 guarantees progress.
    text.SourceX -= std::max(t.Rate, 1);
    if (text.SourceX < 0) {
      text.Rate += 1;
      text.SourceX = 255;
    }
    if (text.Rate >= cells) EndLineGone(t, text);
  } else if (s & 0x200) {
    // The first cell is number 1, so an unstarted effect is set to it with level 0.
    if (text.Rate < 1) {
      text.Rate = 1;
      text.SourceX = 0;
    }
    text.SourceX = std::min(text.SourceX + std::max(t.Rate, 1), 255);
    if (text.SourceX >= 255) {
      if (text.Rate >= cells) {
        // After the last cell is full the text stays shown, unlike in the effects that end in
        // EndLineGone.
        text.Rate = cells;
        text.State = 1;
        t.State = 1;
        ScriptRuns = 1;
      } else {
        text.Rate += 1;
        text.SourceX = 0;
      }
    }
  }
}

}  // namespace

bool StepWindowTextEffects() {
  TransitionRecord& t = Rec(kRecTelop);
  TransitionRecord& text = Rec(kRecText);
  if (t.State == 0) return true;
  SceneLockGuard lock;
  if (t.State & 2) {
    const int32_t level = LevelAt(Since(TransitionStartTime), t.Rate);
    // Id is the target level. The fade ends once it is passed, and the shown level is clamped to 0
    // to 255.
    if (level > t.Id) {
      t.Level = std::clamp(t.Id, 0, 255);
      t.State = 1;
      CurrentTransition = 0;
      ScriptRuns = 1;
    } else {
      t.Level = std::max(level, 0);
    }
  } else if (t.State & 4) {
    // Down from the level shown, never up to it.
    const int32_t level = std::min(255 - LevelAt(Since(TransitionStartTime), t.Rate), t.Level);
    if (level < 0) {
      t.Level = 0;
      t.State = 0;
      CurrentTransition = 0;
      ScriptRuns = 1;
    } else {
      t.Level = level;
    }
  }
  // State is read again: a fade that has just ended left 1 or 0 there, so no text step follows in
  // the same call.
  if (t.State & (0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200)) StepTextEffect(t, text);
  return true;
}

bool StepChoiceCountdown() {
  PartRecord& bar = ScreenObjectTable[kObjChoiceBar];
  const int32_t mode = GameMode;
  // The sound plays when the hovered choice differs from the remembered one, not on every step.
  if ((IsStoryChoiceMode(mode) || IsReplayChoiceMode(mode)) && bar.Kind == kChoiceBarCounting &&
      bar.AltSourceY != LastHoveredChoice) {
    ReplaySelectSe();
    LastHoveredChoice = bar.AltSourceY;
  }
  if (bar.Kind == kChoiceBarRunOut) {
    SceneLockGuard lock;
    AcknowledgeChoice();
    // Marks the run-out as dealt with, so the choice is acknowledged once.
    bar.Kind = kChoiceBarHandled;
  }
  return true;
}
