// The transition stepper: one step per logic turn of the record named by CurrentTransition.
#include "scene/transition.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "media/sound_lines.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/window.h"
#include "scene/characters.h"
#include "scene/choice_window.h"
#include "scene/load_transition.h"
#include "scene/message_cells.h"
#include "scene/message_text.h"
#include "scene/screen_effects.h"
#include "scene/transition_internal.h"
#include "scene/window_layout.h"
#include "script/message_commands.h"
#include "script/script_position.h"
#include "script/variables.h"
#include "script/view_mode.h"

namespace {

// A reveal stopped at a wait point: the page it belongs to (its start time) and the cell.
struct RevealPause {
  // Set when StepTextReveal stops at a wait cell; cleared when the reveal resumes, when it is
  // shown whole at speed 0, or by ForgetRevealPause.
  bool active = false;
  int32_t source_x = 0;
  int32_t cell = 0;
};
RevealPause g_pause;

// Must hold before a number is used as an index for Rec; numbers such as an unknown
// CurrentTransition or a track number in Rate are checked with it.
bool InTable(int32_t n) { return n >= 0 && n < kTransitionCount; }

int32_t ClampLevel(int32_t level) { return std::clamp(level, 0, 255); }

// v += d, held inside int32 (record fields come from scripts).
void AddTo(int32_t& v, int64_t d) {
  v = int32_t(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX));
}

// Milliseconds per revealed cell; a cell time of 0 or less counts as 1.
int64_t CellTime(const TransitionRecord& r) {
  // Width counts in units of 10 ms, so 3 gives 30 ms per cell. The lower bound of 1 also keeps the
  // divisions in StepTextReveal away from zero.
  const int64_t t = int64_t(r.Width) * 10;
  return t > 0 ? t : 1;
}

// The subtraction is unsigned and only then made signed, so the span stays right when the 32-bit
// millisecond clock wraps between the two times.
int64_t SinceMs(int32_t then) { return int32_t(NowMs() - uint32_t(then)); }

// Fills the work-buffer mask column `column` of every strip, on every row.
void FillBlindsColumn(int column) {
  const int w = ScreenWidth, h = ScreenHeight;
  if (!WorkBuffer || column < 0 || column >= 32) return;
  for (int row = 0; row < h; ++row) {
    uint8_t* line = WorkBuffer + size_t(row) * size_t(w) * 3;
    // Strips are 32 pixels wide: column 5 fills x = 5, 37, 69 and so on, three bytes per pixel.
    for (int x = column; x < w; x += 32) std::memset(line + size_t(x) * 3, 255, 3);
  }
}

// Fills mask row 32k - offset of every strip k = 1, 2, ... below the screen height.
void FillBlindsRow(int offset) {
  const int w = ScreenWidth, h = ScreenHeight;
  if (!WorkBuffer || offset < 0 || offset > 32) return;
  // Offset 0 fills rows 32, 64, ...; offset 1 fills 31, 63, ...; offset 32 reaches row 0. The
  // strips therefore grow upward, and 33 offsets are needed where the columns need 32.
  for (int row = 32 - offset; row < h; row += 32) {
    if (row < 0) continue;
    std::memset(WorkBuffer + size_t(row) * size_t(w) * 3, 255, size_t(w) * 3);
  }
}

// Steps the wipe of a character slot (transition 4): record 3 holds the moving edges,
// record 4 the pattern, the step and the limits.
void StepWipe() {
  TransitionRecord& e = Rec(kRecCharacterSlot0);
  TransitionRecord& p = Rec(kRecCharacterSlot1);
  // Record 4 supplies the step in Rate, the pattern number in Level and the full size in SourceX
  // and SourceY. Only record 3 moves until the wipe ends.
  const int32_t step = p.Rate;
  const int32_t limit_w = p.SourceX, limit_h = p.SourceY;
  // Overwrites the pattern number in Level with full opacity and replaces State by 1, which drops
  // the wipe bit, so StepRecord does not come back here for this wipe.
  auto finish = [&] {
    p.Level = 255;
    p.State = 1;
    CurrentTransition = 0;
    ScriptRuns = 1;
  };
  // A step that never reaches the limit ends the wipe at once.
  if (step <= 0 && p.Level != 4) {
    e.SourceX = limit_w;
    e.SourceY = limit_h;
    finish();
    return;
  }
  switch (p.Level) {
    case 0:
    case 1:
      if (p.Level == 0)
        AddTo(e.Width, -int64_t(step));
      else
        AddTo(e.X, -int64_t(step));
      // The visible size grows by the step while the offset changed above moves the opposite way
      // by the same amount. The size is cut to the limit on the last step, so an overshoot cannot
      // show.
      AddTo(e.SourceX, step);
      if (e.SourceX >= limit_w) {
        e.SourceX = limit_w;
        finish();
      }
      break;
    case 2:
    case 3:
      if (p.Level == 2)
        AddTo(e.Height, -int64_t(step));
      else
        AddTo(e.Y, -int64_t(step));
      AddTo(e.SourceY, step);
      if (e.SourceY >= limit_h) {
        e.SourceY = limit_h;
        finish();
      }
      break;
    case 4: {
      // Id counts the tiles drawn. Once it has reached 16, the next step drops the tile offsets
      // and shows the full size.
      if (e.Id >= 16) {
        e.X = e.Y = e.Width = e.Height = 0;
        e.SourceX = limit_w;
        e.SourceY = limit_h;
        finish();
        break;
      }
      int t = int(int64_t(Random15()) * 9 / 32767);
      // The same tile is not shown twice running: a repeat moves on to the next number, and 8 goes
      // round to 0.
      if (t == e.Rate) t = (t + 1) % 9;
      e.Rate = t;
      AddTo(e.Id, 1);
      const int32_t s = step, W = limit_w, H = limit_h;
      // Tile t + 1: X, Y, SourceX, SourceY, Width, Height.
      static constexpr int kTiles[9][6][2] = {
          // Each value is a*s + b*W-or-H: {a, b} with b = 1 for the limit.
          {{0, 0}, {1, 0}, {-1, 1}, {-1, 1}, {1, 0}, {0, 0}},
          {{0, 0}, {1, 0}, {0, 1}, {-1, 1}, {0, 0}, {0, 0}},
          {{1, 0}, {1, 0}, {-1, 1}, {-1, 1}, {0, 0}, {0, 0}},
          {{0, 0}, {0, 0}, {-1, 1}, {0, 1}, {1, 0}, {0, 0}},
          {{0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 0}, {0, 0}},
          {{1, 0}, {0, 0}, {-1, 1}, {0, 1}, {0, 0}, {0, 0}},
          {{0, 0}, {0, 0}, {-1, 1}, {-1, 1}, {1, 0}, {1, 0}},
          {{0, 0}, {0, 0}, {0, 1}, {-1, 1}, {0, 0}, {1, 0}},
          {{1, 0}, {0, 0}, {-1, 1}, {-1, 1}, {0, 0}, {1, 0}},
      };
      // A draw of 32767 would scale to 9, one past the table; this check then leaves the previous
      // tile in place for one more step.
      if (t >= 0 && t < 9) {
        const auto& tile = kTiles[t];
        // Works in 64 bits and clamps, since step and limits may be large. With s = 10 and W =
        // 200, the pair {-1, 1} gives -10 + 200 = 190.
        auto value = [&](int i, int32_t limit) {
          return int32_t(std::clamp<int64_t>(int64_t(tile[i][0]) * s + int64_t(tile[i][1]) * limit, INT32_MIN,
                                             INT32_MAX));
        };
        e.X = value(0, W);
        e.Y = value(1, H);
        e.SourceX = value(2, W);
        e.SourceY = value(3, H);
        e.Width = value(4, W);
        e.Height = value(5, H);
      }
      break;
    }
    case 5:
      AddTo(e.SourceX, step);
      if (e.SourceX >= limit_w) {
        e.SourceX = limit_w;
        finish();
      }
      break;
    case 6:
      AddTo(e.Width, -int64_t(step));
      AddTo(e.X, -int64_t(step));
      AddTo(e.SourceX, step);
      if (e.SourceX >= limit_w) {
        e.SourceX = limit_w;
        // Both offsets were moved by whole steps and may have gone past their end, so they are put
        // to exactly 0 together with the full size.
        e.Width = e.X = 0;
        finish();
      }
      break;
    case 7:
      AddTo(e.SourceY, step);
      if (e.SourceY >= limit_h) {
        e.SourceY = limit_h;
        finish();
      }
      break;
    case 8:
      AddTo(e.Height, -int64_t(step));
      AddTo(e.Y, -int64_t(step));
      AddTo(e.SourceY, step);
      if (e.SourceY >= limit_h) {
        e.SourceY = limit_h;
        e.Height = e.Y = 0;
        finish();
      }
      break;
    case 9:
      // Each offset moves by half of what the size grows, so the opening spreads from the middle.
      // The half is an integer division: a step of 5 moves the offsets by 2.
      AddTo(e.Width, -int64_t(step / 2));
      AddTo(e.X, -int64_t(step / 2));
      AddTo(e.SourceX, step);
      if (e.SourceX >= limit_w) {
        e.SourceX = limit_w;
        finish();
      }
      break;
    case 10:
      AddTo(e.Height, -int64_t(step / 2));
      AddTo(e.Y, -int64_t(step / 2));
      AddTo(e.SourceY, step);
      if (e.SourceY >= limit_h) {
        e.SourceY = limit_h;
        finish();
      }
      break;
    default:
      break;
  }
}

// Moves v toward target by at most |step| (a step of 0 arrives at once).
int32_t MoveToward(int32_t v, int32_t target, int32_t step) {
  // Widened before abs, because the lowest int32 has no positive counterpart. The min and max
  // below stop at the target: 95 toward 100 by 10 gives 100, not 105.
  int64_t s = std::abs(int64_t(step));
  if (s == 0) return target;
  if (v < target) return int32_t(std::min<int64_t>(int64_t(v) + s, target));
  if (v > target) return int32_t(std::max<int64_t>(int64_t(v) - s, target));
  return v;
}

// The text reveal of record 6 (bit 0x40).
int StepTextReveal(TransitionRecord& r) {
  SceneLockGuard lock;
  if (CurrentTransition == kRecText && TextSpeed == 0) {
    g_pause.active = false;
    r.Rate = r.SourceY;
    r.State = 1;
    EndTransition();
    return 2;
  }
  TransitionRecord& cont = Overlay(kOvlAddMessage);
  if (cont.State != 0) {
    // Added text has its own start time and begins at cell cont.SourceY. With a first cell of 40
    // and 30 ms per cell, 90 ms give 3 + 40 = 43.
    const int64_t cells = SinceMs(cont.SourceX) / CellTime(r) + cont.SourceY;
    if (r.SourceY >= cells) {
      r.Rate = int32_t(std::max<int64_t>(cells, 0));
      return 2;
    }
    r.Rate = r.SourceY;
    r.State = 1;
    cont.State = 0;
    EndTransition();
    return 2;
  }
  // Resumed after a wait point: the reveal goes on from the wait cell.
  if (g_pause.active) {
    // Moves the start time back so that the time spent waiting does not count. Stopped at cell 12
    // with 30 ms per cell, the start becomes 360 ms ago. A different SourceX means another page,
    // which keeps its own start.
    if (g_pause.source_x == r.SourceX) r.SourceX = int32_t(NowMs() - uint32_t(int64_t(g_pause.cell) * CellTime(r)));
    g_pause.active = false;
  }
  const int64_t cells = SinceMs(r.SourceX) / CellTime(r);
  if (r.SourceY < cells) {
    r.Rate = r.SourceY;
    r.State = 1;
    EndTransition();
    return 2;
  }
  r.Rate = int32_t(std::max<int64_t>(cells, 0));
  // The next wait point; a wait at cell 0 does not hide the ones after it.
  int idx = r.Id;
  // Entries of 0 or less are passed over; a wait point already used was set to 0 below.
  if (idx >= 0) {
    while (idx < kWaitCellCount && WaitCellList[idx] <= 0) ++idx;
  }
  if (idx >= 0 && idx < kWaitCellCount && WaitCellList[idx] <= cells) {
    // Time may have run past the wait cell in one turn: with a wait at 10 and 12 cells due, the
    // reveal still stops at 10.
    r.Rate = WaitCellList[idx];
    r.State = 1;
    r.Id = idx + 1;
    WaitCellList[idx] = 0;
    Rec(kRecHoverHighlight).State = 1;
    Rec(kRecHoverHighlight).Id = int32_t(NowMs());
    ClickWaitCount = 1;
    // EndTransition is not used here because it would also set ScriptRuns, and the script must not
    // go on at a wait point.
    CurrentTransition = 0;
    // The test keeps kModeSystemRun from being saved as the mode to return to when that mode is
    // already on.
    if (GameMode != kModeSystemRun) PreviousGameMode = GameMode;
    GameMode = kModeSystemRun;
    // Keeps the start time and the cell for the resume step above; the start time serves as the
    // mark of the page.
    g_pause = {true, r.SourceX, r.Rate};
    return 2;
  }
  if (MessageHistory[0].LayoutKind == 0 && r.Rate >= 0 && r.Rate < kMessageCellTextBytes / 2) {
    // Each cell is two bytes of text, hence the bound of half the buffer and the factor 2.
    const char* cell = MessageCellText + size_t(r.Rate) * 2;
    // A "/r" cell in mid-line makes the reveal jump over the rest of the line by moving the start
    // time back. At column 20 that is 26 - 20 = 6 cell times. At column 0 nothing is skipped.
    const int column = r.Rate % kMessageCellLineCells;
    if (cell[0] == '/' && cell[1] == 'r' && column != 0)
      r.SourceX = int32_t(int64_t(r.SourceX) - CellTime(r) * (26 - column));
  }
  return 2;
}

// Blinds (bit 0x10) of record `n`.
int StepBlinds(int32_t n, TransitionRecord& r) {
  SceneLockGuard lock;
  // X or Y grows by 2 per step and is shifted down by this: Rate 0 gives two lines per step, 1
  // gives one line, and 2 gives one line every second step. The clamp keeps the shift valid.
  const int shift = std::clamp(r.Rate, 0, 2);
  if (BlindsMode == 1) {
    AddTo(r.X, 2);
    const int32_t reached = r.X >> shift;
    if (reached != r.SourceX) {
      // SourceX remembers the columns already done, so every column passed since then is filled,
      // not just the newest. Going from 2 to 4 fills 2 and 3.
      for (int32_t c = std::max(r.SourceX, 0); c < std::min(reached, 32); ++c) FillBlindsColumn(c);
      if (reached <= r.SourceX) FillBlindsColumn(r.SourceX);
      r.SourceX = reached;
    }
    if (r.SourceX < r.Width) return 1;
    r.X = 0;
  } else if (BlindsMode == 2) {
    AddTo(r.Y, 2);
    const int32_t reached = r.Y >> shift;
    if (reached != r.SourceY) {
      // The bound is 33 because FillBlindsRow takes offsets 0 to 32.
      for (int32_t s = std::max(r.SourceY, 0); s < std::min(reached, 33); ++s) FillBlindsRow(s);
      if (reached <= r.SourceY) FillBlindsRow(r.SourceY);
      r.SourceY = reached;
    }
    // One step further than the column test: offsets below SourceY are filled, so with Height 32
    // the count must reach 33 before offset 32, the top row of each strip, is done.
    if (r.SourceY <= r.Height) return 1;
    r.X = r.Y = r.SourceY = 0;
  }
  // Reached when the strips are full, and at once when BlindsMode is neither 1 nor 2.
  EndBlinds(n, r);
  return 1;
}

// Bit 0x800 or 0x1000: the page end after a fade.
void EndPageFade(TransitionRecord& r) {
  SceneLockGuard lock;
  // The read mark must be set before MessageIndex moves on, or the following message would be
  // marked instead. Scripts up to 99 neither mark nor advance.
  if (ScriptNumber > 99) {
    if (GameMode == kModeStory && ScriptNumber < kReadMarkScripts && MessageIndex >= 0 &&
        MessageIndex < kReadMarksPerScript)
      ReadMarkTable[ScriptNumber * kReadMarksPerScript + MessageIndex] = 1;
    if (MessageIndex < INT32_MAX) ++MessageIndex;
  }
  AdvanceMessageHistory();
  TransitionRecord& bg = Rec(kRecBackground);
  bg.Id = 8;
  bg.State = 0;
  bg.Level = 255;
  if (BackGroundBuffer) std::memset(BackGroundBuffer, 0, 4);
  ClearFrameHead();
  r.State = 0;
  r.Id = 0;
  for (int k : {kRecCharacterSlot0, kRecCharacterSlot1}) {
    Rec(k).State = 0;
    Rec(k).Id = 0;
  }
  for (int k : {kRecWindow, kRecText, kRecNamePlate}) Rec(k).State = 0;
  if (ViewModeState.ViewOn) RunViewSkip();
  // Comes after the read mark, which tests the mode that was on during the fade.
  GameMode = PreviousGameMode;
  EndTransition();
}

// Background picture 8 into the background (the fades of bits 0x100000 and 0x200000).
void ShowPicture8() {
  SceneLockGuard lock;
  LoadBackgroundPicture(8);
  Rec(kRecBackground).Id = 8;
}

// Step 4: the window, the name plate and the text fading out with transition 1.
int StepWindowFadeOut() {
  const int32_t level = 255 - LevelOf(Overlay(kOvlWindowFadeOut).Rate);
  if (level >= 0) {
    // Read before the loop, since the loop lowers the window record first and the other two must
    // be compared with its old level. A window at 128 keeps that level until the fade falls below
    // it.
    const int32_t window = Rec(kRecWindow).Level;
    for (int k : {kRecWindow, kRecNamePlate, kRecText})
      if (level < window) Rec(k).Level = level;
    return 1;
  }
  EndWindowFadeOut();
  return 2;
}

// The State bits are tested from the lowest up and the first match takes the step, so a lower bit
// hides the higher ones. The branches decide on the copy s, so a State written during the step
// takes effect on the next turn.
int StepRecord(int32_t n) {
  TransitionRecord& r = Rec(n);
  const int32_t s = r.State;
  if (s & 2) {
    const int32_t level = LevelOf(r.Rate);
    // The end comes on the first level above 255, so a turn with exactly 255 still counts as part
    // of the fade. At Rate 2800 the level is 255 after 914 ms and 256 after 915.
    if (level <= 255) {
      r.Level = ClampLevel(level);
      return 1;
    }
    r.Level = 255;
    r.State = 1;
    EndTransition();
    return 2;
  }
  if (s & 4) {
    // The same ramp turned round: it ends only when the level would drop below 0, and EndFadeOut
    // then clears the record.
    const int32_t level = 255 - LevelOf(r.Rate);
    if (level >= 0) {
      r.Level = ClampLevel(level);
      return 1;
    }
    EndFadeOut(n, r);
    return 2;
  }
  if (s & 8) {
    const int32_t level = LevelOf(r.Rate);
    if (level <= 255) {
      r.Level = ClampLevel(level);
      return 1;
    }
    EndCrossFade(r);
    return 2;
  }
  if (s & 0x10) return StepBlinds(n, r);
  if (s & 0x40) return StepTextReveal(r);
  if (s & 0x80) {
    const int32_t level = LevelOf(r.Rate);
    if (level <= 255) {
      r.Level = ClampLevel(level);
      return 1;
    }
    EndCharacterChange(r);
    return 1;
  }
  if (s & 0x100) return StepFadeAndJump(r);
  if (s & 0x200) {
    const int32_t level = 255 - LevelOf(r.Rate);
    if (level >= 0) {
      if (n == kRecCharacterLayer0) {
        for (int i = 0; i < 3; ++i) {
          TransitionRecord& layer = Rec(kRecCharacterLayer0 + i);
          // The lower of the two levels is taken, so a layer that is already fainter than the fade
          // does not brighten when the erase begins.
          if (layer.Id != 0) layer.Level = std::min(layer.Level, level);
        }
      } else {
        for (int k : {kRecCharacterSlot1, kRecCharacterSlot0}) Rec(k).Level = std::min(Rec(k).Level, level);
      }
      return 1;
    }
    EndCharacterErase(n);
    return 1;
  }
  if (s & 0x400) return StepPostLoadFade(r);
  if (s & 0x1800) {
    const int32_t level = LevelOf(r.Rate);
    if (level <= 255) {
      r.Level = ClampLevel(level);
      return 1;
    }
    EndPageFade(r);
    return 1;
  }
  if (s & 0x2000) {
    if (n != kRecObjectPartStep) return 1;
    TransitionRecord& part = Rec(kRecObjectPart);
    // Here Level is not an opacity but the kind of step: 1 fades the part in, 2 moves it, 3 fades
    // it out. The opacity goes into the part's own record.
    switch (r.Level) {
      case 1: {
        const int32_t level = LevelOf(r.Rate);
        if (level <= 255) {
          part.Level = ClampLevel(level);
          return 1;
        }
        part.Level = 255;
        r.Level = r.State = 0;
        EndTransition();
        return 2;
      }
      case 2:
        part.X = MoveToward(part.X, r.X, r.Width);
        part.Y = MoveToward(part.Y, r.Y, r.Height);
        // Both axes move on their own steps, so one may arrive earlier and wait; the move ends
        // when both are at the target.
        if (part.X == r.X && part.Y == r.Y) {
          r.State = r.Level = 0;
          EndTransition();
        }
        return 1;
      case 3: {
        const int32_t level = 255 - LevelOf(r.Rate);
        if (level >= 0) {
          part.Level = ClampLevel(level);
          return 1;
        }
        part.Level = 0;
        part.State = 0;
        r.Level = r.State = 0;
        EndTransition();
        return 2;
      }
      default:
        return 1;
    }
  }
  if (s & 0x4000) return StepTitleReturnFade(r);
  if (s & 0x8000) {
    if (n == kRecCharacterSlot1) StepWipe();
    return 1;
  }
  if (s & 0x10000) {
    // The wait for a character track ends when the track leaves its play-once state.
    if (!InTable(r.Rate) || !(Rec(r.Rate).State & 0x2000)) {
      r.State = 0;
      EndTransition();
      return 1;
    }
    // Gives up the processor briefly, as this branch only polls the track's State.
    SleepMs(1);
    return 1;
  }
  if (s & 0x20000) {
    // Waits for the change record's Level to become 0, which StepSlideTransition does on its last
    // frame; only then is the next picture made the background.
    if (Rec(kRecBackgroundChange).Level != 0) return 1;
    SceneLockGuard lock;
    r.State = 1;
    Rec(kRecBackgroundChange).State = 0;
    CopyNextBackground();
    ScriptRuns = 1;
    CurrentTransition = 0;
    return 1;
  }
  if (s & 0x40000) {
    SceneLockGuard lock;
    StepChoiceButtons();
    return 1;
  }
  if (s & 0x80000) {
    // The line counts as playing until its position reads 0, and the transition is held until
    // then.
    if (GetSoundLinePosition(r.Id) != 0) return 1;
    r.State = r.Level = r.Rate = 0;
    EndTransition();
    ClickWaitCount = 0;
    return 2;
  }
  if (s & 0x700000) {
    const int32_t level = LevelOf(r.Rate);
    if (level <= 255) {
      r.Level = ClampLevel(level);
      return 1;
    }
    if (s & 0x100000) {
      ShowPicture8();
      r.Level = 255;
      // State 4 passes the record on to the fade-out branch. CurrentTransition therefore stays
      // set, and EndTransition is left to EndFadeOut.
      r.State = 4;
      GameMode = kModeSceneRun;
    } else if (s & 0x200000) {
      ShowPicture8();
      r.Level = r.State = 0;
      GameMode = kModeSceneRun;
      EndTransition();
    } else {
      r.Level = 255;
      r.State = 1;
      EndTransition();
    }
    Rec(kRecScreenObjects).State = 0;
    Rec(kRecHoverHighlight).State = 0;
    return 2;
  }
  if (s & 0x800000) {
    const int32_t level = LevelOf(r.Rate);
    if (level <= 255) {
      r.Level = ClampLevel(level);
      return 1;
    }
    SceneLockGuard lock;
    r.Level = r.State = 0;
    // Only the pointers change places, so the old picture stays available in NextBackGroundBuffer;
    // the lock covers the moment between the two assignments.
    std::swap(BackGroundBuffer, NextBackGroundBuffer);
    CurrentTransition = 0;
    ClickWaitCount = 1;
    return 2;
  }
  if (s & 0xf000000) {
    const TransitionRecord& fx = Rec(kRecTimedEffect);
    // Y holds the start time and Level the length in milliseconds. Started at 1000 with length
    // 500, the effect ends on the first turn from 1501 on.
    if (int64_t(int32_t(NowMs() - uint32_t(fx.Y) - uint32_t(fx.Level))) <= 0) return 2;
    EndTimedEffect(r);
    return 2;
  }
  if (s & 0x10000000) {
    // Level holds a clock time here, not an opacity. The signed difference stays right over a
    // clock wrap, and the Enter key ends the wait early.
    if (int32_t(uint32_t(r.Level) - NowMs()) >= 1 && !IsKeyDown(Key::Enter)) return 1;
    r.State = r.Level = 0;
    GameMode = PreviousGameMode;
    EndTransition();
    ClickWaitCount = 0;
    return 2;
  }
  if (s & 0x20000000) {
    // This fade keeps its rate in Id, unlike the other fades here, which use Rate.
    const int32_t level = 255 - LevelOf(r.Id);
    if (level >= 0) {
      r.Level = ClampLevel(level);
      return 1;
    }
    r.Level = r.State = 0;
    EndTransition();
    return 2;
  }
  if (s & 0x40000000) return StepLoadFade(r);
  // Tested as unsigned because this is the sign bit of State.
  if (uint32_t(s) & 0x80000000u) return StepBackToTitle(r);
  return 1;
}

}  // namespace

// Gives the rate that LevelAt takes, in levels per 10000 ms. By that formula 2800 passes 255 after
// about 0.9 s and 8000 after 0.32 s. Speed 0 gives a rate of 0, whose level stays 0, and unknown
// speeds count as 6200.
int32_t SpeedTable(int speed, bool allow_speed5) {
  switch (speed) {
    case 0:
      return 0;
    case 1:
      return 1593;
    case 2:
      return 2800;
    case 3:
      return 4500;
    case 5:
      return allow_speed5 ? 8000 : 6200;
    default:
      return 6200;
  }
}

// Level = elapsed * rate / 10000, cut toward zero: 500 ms at 2800 gives 140. A negative elapsed
// time gives a level of 0 or less for a positive rate, which callers clamp or compare.
int32_t LevelAt(int64_t elapsed_ms, int32_t rate) {
  const float k = float(double(rate) / 10000.0);
  const float product = float(double(elapsed_ms) * double(k));
  // Held far beyond 0..255 but inside int32, so 255 - level never overflows.
  constexpr float kLimit = 1073741824.0f;
  // The limits are tested before the cast, since converting a float outside the int32 range is
  // undefined.
  if (!(product > -kLimit)) return -(1 << 30);
  if (!(product < kLimit)) return 1 << 30;
  return int32_t(std::trunc(product));
}

// All fades measure from the one TransitionStartTime, so it must be set when a transition starts.
// The unsigned difference survives a clock wrap.
int32_t LevelOf(int32_t rate) { return LevelAt(int32_t(NowMs() - TransitionStartTime), rate); }

// Touches no record: the caller settles Level and State itself, or the record would keep its step
// bits.
void EndTransition() {
  CurrentTransition = 0;
  ScriptRuns = 1;
}

// Copies the pixels and leaves the next picture intact, where EndBlinds swaps the pointers.
// Without both buffers nothing happens.
void CopyNextBackground() {
  if (BackGroundBuffer && NextBackGroundBuffer)
    std::memcpy(BackGroundBuffer, NextBackGroundBuffer, size_t(ScreenWidth) * size_t(ScreenHeight) * 3);
}

void EndFadeOut(int32_t n, TransitionRecord& r) {
  r.Level = 0;
  r.State = 0;
  EndTransition();
  // The window takes its icon, button bar, custom window and layout with it; other records end
  // alone.
  if (n == kRecWindow) {
    SceneLockGuard lock;
    WindowIconRecord.State = 0;
    Rec(kRecButtonBar).State = 0;
    Overlay(kOvlCustomWindow).State = 0;
    ClearWindowLayout();
  }
}

void EndCrossFade(TransitionRecord& r) {
  SceneLockGuard lock;
  r.Level = 0;
  r.State = 0;
  CopyNextBackground();
  EndTransition();
}

void EndBlinds(int32_t n, TransitionRecord& r) {
  // StepBlinds already holds this lock when it calls here, so the lock has to be re-entrant on one
  // thread.
  SceneLockGuard lock;
  if (n == kRecScreenFade) {
    // The screen fade's picture stays shown, so that FadeIN finds it.
    r.Level = 255;
    r.State = 1;
  } else {
    r.Level = 0;
    r.State = 0;
    std::swap(BackGroundBuffer, NextBackGroundBuffer);
  }
  EndTransition();
}

void EndCharacterChange(TransitionRecord& r) {
  SceneLockGuard lock;
  r.Level = 0;
  r.State = 0;
  const size_t bytes = size_t(ScreenWidth) * size_t(ScreenHeight) * 3;
  // Id chooses the target: 0 is the first slot, anything else the second. The finished image is
  // taken from NextBackGroundBuffer and its mask from WorkBuffer, so neither may be reused before
  // this copy.
  uint8_t* image = r.Id == 0 ? LayerImage1 : LayerImage2;
  uint8_t* mask = r.Id == 0 ? LayerMask1 : LayerMask2;
  if (image && NextBackGroundBuffer) std::memcpy(image, NextBackGroundBuffer, bytes);
  if (mask && WorkBuffer) std::memcpy(mask, WorkBuffer, bytes);
  TransitionRecord& slot = Rec(r.Id == 0 ? kRecCharacterSlot0 : kRecCharacterSlot1);
  slot.State = 1;
  slot.Level = 255;
  EndTransition();
}

void EndCharacterErase(int32_t n) {
  SceneLockGuard lock;
  // The first layer's number stands for all three layers and their faces; any other number clears
  // the two slots instead.
  if (n == kRecCharacterLayer0) {
    for (int i = 0; i < 3; ++i) {
      TransitionRecord& layer = Rec(kRecCharacterLayer0 + i);
      layer.Level = layer.State = layer.Id = 0;
    }
    for (int i = 0; i < 3; ++i) {
      TransitionRecord& face = Rec(kRecCharacterFace0 + i);
      face.State = face.Id = 0;
    }
  } else {
    for (int k : {kRecCharacterSlot0, kRecCharacterSlot1}) {
      TransitionRecord& slot = Rec(k);
      slot.Level = slot.State = slot.Id = 0;
    }
  }
  EndTransition();
}

void EndWindowFadeOut() {
  SceneLockGuard lock;
  WindowIconRecord.State = 0;
  Rec(kRecButtonBar).State = 0;
  for (int k : {kRecWindow, kRecNamePlate, kRecText}) {
    TransitionRecord& r = Rec(k);
    r.Level = r.State = 0;
  }
  Overlay(kOvlWindowFadeOut).State = 0;
  Overlay(kOvlCustomWindow).State = 0;
  MessageHistory[0].NameIndex = 0;
  Rec(kRecNamePlate).Id = 0;
  EndTransition();
}

void EndTimedEffect(TransitionRecord& r) {
  // A synchronous effect of a text reveal leaves the script as it was; the reveal goes on.
  const bool sync = Overlay(kOvlSyncEffect).State != 0;
  // A nonzero Width keeps the script stopped after the effect. It is read here, before the reset
  // below.
  if (!sync && r.Width == 0) ScriptRuns = 1;
  r.Width = 0;
  r.State = 0;
  CurrentTransition = 0;
  if (sync) {
    Overlay(kOvlSyncEffect).State = 0;
    // The reveal is resumed only if its bit is still set. Its start time was not moved, so it
    // catches up with the cells that came due during the effect.
    if (Rec(kRecText).State & 0x40) CurrentTransition = kRecText;
  }
}

void EndAllLayersFade() {
  SceneLockGuard lock;
  for (int i = 0; i < 3; ++i) {
    TransitionRecord& layer = Rec(kRecCharacterLayer0 + i);
    // Id 0 marks an empty layer, which must not be switched to shown.
    if (layer.Id == 0) continue;
    layer.Level = 255;
    layer.State = 1;
  }
  Rec(kRecAllLayers).State = 0;
  EndTransition();
}

void ForgetRevealPause() { g_pause.active = false; }

// Returns 0 when no transition is current. The special numbers and overlays are dealt with first,
// because they must win over the record that CurrentTransition names.
int StepTransition() {
  const int32_t current = CurrentTransition;
  if (current == 0) return 0;
  if (current == kCharacterMoveTransition) {
    int32_t sum = 0;
    // Positions are moved only while at least one of the three targets is active; the transition
    // itself is not ended here.
    for (int i = 0; i < 3; ++i) sum += Overlay(kOvlMoveTarget0 + i).State;
    if (sum > 0) {
      SceneLockGuard lock;
      MoveCharacterLayers();
    }
    return 1;
  }
  if (current == kChartFadeTransition) return 1;
  if (current == kRecBackground && (Rec(kRecWindow).State & 4)) return StepWindowFadeOut();
  if (current == kRecMaskChange) {
    StepMaskTransition();
    return 1;
  }
  if (Overlay(kOvlPatternFade).State != 0) {
    StepPatternFade();
    return 1;
  }
  // Stops numbers without a record before Rec is indexed with them below.
  if (!InTable(current)) return 1;
  // The layers fade together at the rate of the current record. At the end the whole transition is
  // closed and StepRecord is skipped; before that, the current record still takes its own step.
  if (Rec(kRecAllLayers).State & 2) {
    const int32_t level = LevelOf(Rec(current).Rate);
    if (level > 255) {
      EndAllLayersFade();
      return 2;
    }
    for (int i = 0; i < 3; ++i) {
      TransitionRecord& layer = Rec(kRecCharacterLayer0 + i);
      if (layer.Id != 0 && layer.State == 2) layer.Level = ClampLevel(level);
    }
  }
  return StepRecord(current);
}

// The fade branches of StepRecord for an overlay record: bit 2 fades in and leaves State 1, bit 4
// fades out and leaves State 0. The result is true even when neither bit is set.
bool StepOverlayFade(TransitionRecord& r) {
  if (r.State & 2) {
    const int32_t level = LevelOf(r.Rate);
    if (level < 256) {
      r.Level = ClampLevel(level);
    } else {
      r.Level = 255;
      r.State = 1;
      EndTransition();
    }
  } else if (r.State & 4) {
    const int32_t level = 255 - LevelOf(r.Rate);
    if (level >= 0) {
      r.Level = level;
    } else {
      r.Level = 0;
      r.State = 0;
      EndTransition();
    }
  }
  return true;
}

bool StepFreePartsTransition() {
  // LevelOf uses the shared start time, so the overlay may be stepped only while its own
  // transition is current.
  if (CurrentTransition != kFreePartsTransition) return true;
  TransitionRecord& r = Overlay(kOvlFreeParts);
  if (r.State & (2 | 4)) StepOverlayFade(r);
  return true;
}

void LoadBackgroundPicture(int n) {
  if (BackGroundBuffer) LoadRgbImage(BackGroundBuffer, 0, n);
}
