/*
 * Drives the scene transitions by hand: each test writes records into the global tables, picks one
 * through CurrentTransition, moves the virtual clock and calls a step, skip or click function.
 * Timed fades work out their level from the clock and a rate, while blinds, wipes and part moves
 * advance by a fixed amount per call. The outcome is read back from the same globals: record
 * states and levels, screen buffers, the game mode and ScriptRuns. A SceneFixture has to exist
 * before the tables and buffers are used, and ScriptRuns has to be zeroed before a count is
 * compared.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/screen_buffers.h"
#include "scene/transition.h"
#include "tests/scene/scene_fixture.h"

namespace {

// Makes record n the running transition, timed from the current virtual clock. Only State and Rate
// are written, so any other field a test needs, such as Id or SourceY, must be set separately.
// ScriptRuns is zeroed so that a later count of 1 belongs to this transition alone.
void Start(int32_t n, int32_t state, int32_t rate) {
  TransitionTable[n].State = state;
  TransitionTable[n].Rate = rate;
  CurrentTransition = n;
  TransitionStartTime = NowMs();
  ScriptRuns = 0;
}
// The clock `ms` after the start.
void At(int64_t ms) { SetVirtualClock(uint32_t(TransitionStartTime + ms)); }

}  // namespace

TEST(ScnTransitionLevel, SpeedTableRatesEndAtTheirTimes) {
  // end_ms is the first millisecond whose level passes 255. At rate 1593 the level is elapsed x
  // 1593 / 10000, so 1607 ms gives 255.99, cut to 255, and 1608 ms gives 256.15. The row for speed
  // 7 shows that speeds past 4 keep the rate of speed 4.
  struct Case {
    int speed;
    int32_t rate;
    int64_t end_ms;
  } cases[] = {{1, 1593, 1608}, {2, 2800, 915}, {3, 4500, 569}, {4, 6200, 413}, {7, 6200, 413}};
  for (const Case& c : cases) {
    EXPECT_EQ(SpeedTable(c.speed), c.rate) << c.speed;
    EXPECT_LE(LevelAt(c.end_ms - 1, c.rate), 255) << c.speed;
    EXPECT_GT(LevelAt(c.end_ms, c.rate), 255) << c.speed;
  }
  EXPECT_EQ(SpeedTable(0), 0);
  EXPECT_EQ(SpeedTable(5), 6200);
  // The second argument matters for speed 5: without it the rate is the 6200 of speed 4, with it
  // 8000. At 8000 the end falls on 320 ms, where the level is exactly 256.
  EXPECT_EQ(SpeedTable(5, true), 8000);
  EXPECT_LE(LevelAt(319, 8000), 255);
  EXPECT_GT(LevelAt(320, 8000), 255);
  // Single precision: 1601 ms at 1593 is 255.03..., 1000 ms at 2800 is 280.
  EXPECT_EQ(LevelAt(1601, 1593), 255);
  EXPECT_EQ(LevelAt(1000, 2800), 280);
  // A clock before the start gives a negative level, cut towards zero: -10 x 2800 / 10000 is -2.8
  // and becomes -2.
  EXPECT_EQ(LevelAt(-10, 2800), -2);
}

TEST(ScnTransitionStep, FadeInEndsAfterLevel255) {
  SceneFixture scene;
  EXPECT_EQ(StepTransition(), 0);
  Start(1, 2, 1593);
  // One millisecond before the end the level is already 255, yet the fade still runs. The end is
  // decided by the level passing 255, not by reaching it, so the script must not have been run
  // here.
  At(1607);
  EXPECT_EQ(StepTransition(), 1);
  EXPECT_EQ(TransitionTable[1].Level, 255);
  EXPECT_EQ(TransitionTable[1].State, 2);
  EXPECT_EQ(ScriptRuns, 0);
  At(1608);
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(TransitionTable[1].State, 1);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(ScriptRuns, 1);
}

// Record 5 fades out, so its level is 255 minus the rising one: 200 ms at 6200 gives 124, which
// leaves 131. When the rising level passes 255 at 413 ms, the end also closes record 16, overlay
// record 11 and the window icon, and empties the window layout.
TEST(ScnTransitionStep, WindowFadeOutClearsTheLayout) {
  SceneFixture scene;
  WindowLayout[3].Kind = 1;
  WindowLayout[20].Kind = 1;
  TransitionTable[16].State = 1;
  OverlayTransitionTable[11].State = 1;
  WindowIconRecord.State = 1;
  Start(5, 4, 6200);
  At(200);
  EXPECT_EQ(StepTransition(), 1);
  EXPECT_EQ(TransitionTable[5].Level, 255 - LevelAt(200, 6200));
  At(413);
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(TransitionTable[5].State, 0);
  EXPECT_EQ(TransitionTable[16].State, 0);
  EXPECT_EQ(OverlayTransitionTable[11].State, 0);
  EXPECT_EQ(WindowIconRecord.State, 0);
  EXPECT_EQ(WindowLayout[3].Kind, 0);
  EXPECT_EQ(WindowLayout[20].Kind, 1);  // only records 0 to 15
}

TEST(ScnTransitionStep, CrossFadeEndCopiesTheNextBackground) {
  SceneFixture scene;
  // Marks the next picture with one byte value, so that finding 77 in the first and last byte of
  // the background shows that the end reached the whole frame.
  std::memset(NextBackGroundBuffer, 77, ScreenBufferSize());
  Start(2, 8, 4500);
  At(300);
  EXPECT_EQ(StepTransition(), 1);
  EXPECT_EQ(TransitionTable[2].Level, LevelAt(300, 4500));
  At(569);
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(TransitionTable[2].State, 0);
  EXPECT_EQ(BackGroundBuffer[0], 77);
  EXPECT_EQ(BackGroundBuffer[SceneFixture::FrameBytes() - 1], 77);
  EXPECT_EQ(ScriptRuns, 1);
}

// Column blinds at 1024 wide: every column of all 32 strips is revealed, for each speed.
TEST(ScnTransitionBlinds, ColumnsRevealEveryStrip) {
  for (int speed : {1, 2, 3, 4}) {
    SceneFixture scene(1024, 768);
    // The pointers are saved before the first step because the end of these blinds exchanges the
    // two global buffer pointers. Code that holds on to either pointer across the end would see
    // the other picture.
    uint8_t* old_bg = BackGroundBuffer;
    uint8_t* old_next = NextBackGroundBuffer;
    BlindsMode = 1;
    TransitionRecord& r = TransitionTable[2];
    r = {0, 0, 32, 0, 0, 768, 255, 0, 0x10, 3 - speed};
    CurrentTransition = 2;
    int steps = 0;
    // The limit of 1000 steps turns blinds that never end into a failed check instead of a hanging
    // test.
    while (CurrentTransition == 2 && steps < 1000) {
      StepTransition();
      ++steps;
      // SourceX counts the columns revealed in each strip, so SourceX - 1 is one already done. It
      // can still be 0 after a step, because speed 1 needs two steps for a column. The pixel read
      // lies on row 0 of the last strip, 31 strips of 32 columns further right.
      if (CurrentTransition == 2 && r.SourceX > 0) {
        // Strips stay in step: the same columns are set in every strip.
        const int x = r.SourceX - 1;
        EXPECT_EQ(WorkBuffer[size_t(x + 32 * 31) * 3], 255) << speed;
      }
    }
    EXPECT_EQ(CurrentTransition, 0) << speed;
    EXPECT_EQ(ScriptRuns, 1);
    EXPECT_EQ(BackGroundBuffer, old_next);
    EXPECT_EQ(NextBackGroundBuffer, old_bg);
    const size_t bytes = SceneFixture::FrameBytes();
    size_t unset = 0;
    for (size_t i = 0; i < bytes; ++i) unset += WorkBuffer[i] != 255;
    EXPECT_EQ(unset, 0u) << speed;
    // A strip has 32 columns. Speed 1 reveals one in two steps (64), speed 2 one a step (32) and
    // speed 3 two a step (16). Speed 4 takes as many steps as speed 3.
    EXPECT_EQ(steps, speed == 1 ? 64 : speed == 2 ? 32 : 16) << speed;
  }
}

// 600 rows do not divide by 32: 18 full strips cover 576 rows and the last has just 24. The part
// of WorkBuffer past the frame must stay 0, which shows that the last strip is cut at the screen's
// edge.
TEST(ScnTransitionBlinds, RowsStayInsideTheScreen) {
  SceneFixture scene(800, 600);
  BlindsMode = 2;
  TransitionRecord& r = TransitionTable[2];
  r = {0, 0, 0, 32, 0, 0, 255, 0, 0x10, 1};
  CurrentTransition = 2;
  for (int i = 0; i < 200 && CurrentTransition == 2; ++i) StepTransition();
  EXPECT_EQ(CurrentTransition, 0);
  const size_t bytes = SceneFixture::FrameBytes();
  size_t unset = 0, beyond = 0;
  for (size_t i = 0; i < bytes; ++i) unset += WorkBuffer[i] != 255;
  for (size_t i = bytes; i < LargeBufferSize(); ++i) beyond += WorkBuffer[i] != 0;
  EXPECT_EQ(unset, 0u);
  EXPECT_EQ(beyond, 0u);
  EXPECT_EQ(r.State, 0);
  EXPECT_EQ(r.Y, 0);
}

// The screen fade's blinds end with its picture still shown (FadeIN looks for it).
TEST(ScnTransitionBlinds, ScreenFadeKeepsItsPicture) {
  SceneFixture scene(640, 480);
  uint8_t* old_bg = BackGroundBuffer;
  BlindsMode = 1;
  // Record 10 goes through the same column blinds as record 2 but ends differently: its State
  // becomes 1 instead of 0, its Level stays 255 and the background pointer is not exchanged.
  TransitionTable[10] = {0, 0, 32, 0, 0, 480, 255, 0, 0x10, 3 - 4};
  CurrentTransition = 10;
  for (int i = 0; i < 100 && CurrentTransition == 10; ++i) StepTransition();
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(TransitionTable[10].State, 1);
  EXPECT_EQ(TransitionTable[10].Level, 255);
  EXPECT_EQ(BackGroundBuffer, old_bg);
  // Mode 3 is not stepped: it ends at once.
  BlindsMode = 3;
  TransitionTable[2] = {0, 0, 0, 0, 0, 0, 255, 0, 0x10, 1};
  CurrentTransition = 2;
  StepTransition();
  EXPECT_EQ(CurrentTransition, 0);
}

// Sets up a text reveal in record 6, where the fields have meanings of their own: Width is the
// time of a cell in units of 10 ms, SourceX the clock at the start, SourceY the number of cells on
// the page (40) and Rate the cells shown so far. A step divides the time since SourceX by the cell
// time and holds the result to SourceY.
class ScnTransitionReveal : public ::testing::Test {
 protected:
  SceneFixture scene;
  TransitionRecord& text = TransitionTable[6];
  void SetUp() override {
    text = {};
    text.Width = 6;  // 60 ms a cell
    text.SourceY = 40;
    text.State = 0x40;
    text.SourceX = int32_t(NowMs());
    text.Level = 255;
    CurrentTransition = 6;
    ScriptRuns = 0;
  }
  // Counts from the record's present SourceX, which a step may itself move, so two calls in one
  // test need not share the same origin.
  void After(int64_t ms) { SetVirtualClock(uint32_t(text.SourceX + ms)); }
};

TEST_F(ScnTransitionReveal, TextSpeedZeroShowsAllAtOnce) {
  // With no time passed at all, speed 0 still shows the full 40 cells and ends the reveal in one
  // step.
  TextSpeed = 0;
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(text.Rate, 40);
  EXPECT_EQ(text.State, 1);
  EXPECT_EQ(ScriptRuns, 1);
}

TEST_F(ScnTransitionReveal, CellsFollowTheClockThenEnd) {
  After(310);
  // 310 ms at 60 ms a cell is 5 cells. A reveal returns 2 while it goes on as well as when it
  // ends, so the result cannot tell the two apart; State and CurrentTransition can.
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(text.Rate, 5);
  EXPECT_EQ(CurrentTransition, 6);
  // The clock stands for 41 cells, one more than the page has; Rate is held to 40 and the reveal
  // ends.
  After(60 * 41);
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(text.Rate, 40);
  EXPECT_EQ(text.State, 1);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(ScriptRuns, 1);
}

TEST_F(ScnTransitionReveal, CellTimeOfZeroCountsAsOne) {
  // A width of 0 would make the cell time, and so the divisor, 0. Cell times below 1 ms count as 1
  // ms, so 7 ms show 7 cells, and with a width of -3, 9 ms show 9.
  text.Width = 0;
  After(7);
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(text.Rate, 7);
  text.Width = -3;
  After(9);
  StepTransition();
  EXPECT_EQ(text.Rate, 9);
}

TEST_F(ScnTransitionReveal, WaitPointsStopAndResume) {
  WaitCellList[0] = 0;  // a wait at cell 0 hides nothing
  WaitCellList[1] = 5;
  WaitCellList[2] = 12;
  GameMode = 0;
  // The clock has passed the wait at cell 5, so Rate is cut back from 6 to 5. The reveal pauses by
  // saving the game mode and switching to mode 8, with State 1 and no current transition. The
  // script is not run, because the page is not finished.
  After(400);  // 6 cells
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(text.Rate, 5);
  EXPECT_EQ(text.State, 1);
  EXPECT_EQ(GameMode, 8);
  EXPECT_EQ(PreviousGameMode, 0);
  EXPECT_EQ(ClickWaitCount, 1);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(ScriptRuns, 0);
  EXPECT_EQ(TransitionTable[7].State, 1);
  EXPECT_EQ(TransitionTable[7].Id, int32_t(NowMs()));
  // The wait point just reached is cleared, otherwise the resumed reveal would stop at cell 5
  // again.
  EXPECT_EQ(WaitCellList[1], 0);
  // The click of mode 8, much later: the reveal goes on from the wait cell.
  After(100000);
  text.State = 0x40;
  CurrentTransition = 6;
  GameMode = PreviousGameMode;
  // The first step after the pause shows no new cell. It moves the start so that the clock again
  // stands for 5 cells; without that, the 100000 ms spent waiting would reveal the rest at once.
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(text.Rate, 5);
  EXPECT_EQ(text.State, 0x40);
  // Eight more cells would give 13, but the wait at 12 comes first.
  SetVirtualClock(NowMs() + 60 * 8);
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(text.Rate, 12);  // the second wait point still stops it
  EXPECT_EQ(GameMode, 8);
  EXPECT_EQ(PreviousGameMode, 0);
}

// The line-end skip reads MessageCellText with its 27-cell lines: "/r" in cell 5 moves the
// start back by 60 ms x (26 - 5) cells.
TEST_F(ScnTransitionReveal, LineEndSkipPinned) {
  // A cell takes two bytes of MessageCellText, so offset 10 is cell 5 and offset 54 is cell 27,
  // the first of the second line.
  std::memcpy(MessageCellText + 10, "/r", 2);
  std::memcpy(MessageCellText + 54, "/r", 2);  // cell 27: the start of a line
  const int32_t start = text.SourceX;
  After(300);
  StepTransition();
  EXPECT_EQ(text.Rate, 5);
  // The start moves back by 21 cells, 1260 ms. The clock then stands for cell 26, the last of the
  // line, and the blank rest of the line takes no time.
  EXPECT_EQ(text.SourceX, start - 60 * 21);
  // 27 cells and 10 ms after the moved start the reveal is at the second "/r". As that one opens a
  // line there is nothing to skip, and the start stays put.
  SetVirtualClock(uint32_t(text.SourceX + 60 * 27 + 10));
  const int32_t before = text.SourceX;
  StepTransition();
  EXPECT_EQ(text.Rate, 27);
  EXPECT_EQ(text.SourceX, before);
  // Per-cell widths: no skip.
  SetUp();
  MessageHistory[0].LayoutKind = 1;
  After(300);
  StepTransition();
  EXPECT_EQ(text.SourceX, int32_t(NowMs() - 300));
}

// Record 1 is at rest here and merely carries the step; the fading window is record 5, and the
// rate comes from overlay record 1, not from the 0 given to Start. The new level is compared with
// record 5 alone and then written to 5, 6 and 8 alike, so record 6 rises from 100 to 115.
TEST(ScnTransitionStep, JointWindowFadeComparesWithTheWindowLevel) {
  SceneFixture scene;
  TransitionTable[5] = {};
  TransitionTable[5].State = 4;
  TransitionTable[5].Level = 200;
  TransitionTable[8].Level = 255;
  TransitionTable[6].Level = 100;
  OverlayTransitionTable[1].Rate = 2800;
  Start(1, 1, 0);
  At(0);
  // 255 is not below 200: nothing changes.
  EXPECT_EQ(StepTransition(), 1);
  EXPECT_EQ(TransitionTable[5].Level, 200);
  At(500);  // level 255 - 140 = 115
  EXPECT_EQ(StepTransition(), 1);
  EXPECT_EQ(TransitionTable[5].Level, 115);
  EXPECT_EQ(TransitionTable[8].Level, 115);
  EXPECT_EQ(TransitionTable[6].Level, 115);
  TransitionTable[8].Id = 3;
  MessageHistory[0].NameIndex = 2;
  // 915 ms at 2800 gives 256.2, past 255: the three window records close together and the name
  // shown with them is cleared in both places.
  At(915);
  EXPECT_EQ(StepTransition(), 2);
  for (int k : {5, 6, 8}) EXPECT_EQ(TransitionTable[k].State, 0) << k;
  EXPECT_EQ(TransitionTable[8].Id, 0);
  EXPECT_EQ(MessageHistory[0].NameIndex, 0);
  EXPECT_EQ(ScriptRuns, 1);
}

TEST(ScnTransitionSkip, WhatItSkipsAndWhatNot) {
  SceneFixture scene;
  EXPECT_FALSE(SkipTransition());
  for (int mode : {65, 66, 67, 68}) {
    GameMode = mode;
    Start(1, 2, 1593);
    EXPECT_FALSE(SkipTransition()) << mode;
    EXPECT_EQ(TransitionTable[1].State, 2);
  }
  // The loop leaves mode 68, in which a skip is refused, so the mode must be reset before the
  // cases below.
  GameMode = 0;
  // A running text reveal goes on.
  Start(6, 0x40, 0);
  // The result is true although nothing is skipped, so true does not mean that the transition has
  // ended.
  EXPECT_TRUE(SkipTransition());
  EXPECT_EQ(TransitionTable[6].State, 0x40);
  EXPECT_EQ(CurrentTransition, 6);
  // A fade in ends at once.
  Start(1, 2, 1593);
  EXPECT_TRUE(SkipTransition());
  EXPECT_EQ(TransitionTable[1].State, 1);
  EXPECT_EQ(TransitionTable[1].Level, 255);
  EXPECT_EQ(ScriptRuns, 1);
  // A window fading in under transition 1 is not ended as a fade-out.
  TransitionTable[5].State = 2;
  TransitionTable[5].Level = 40;
  // Skipping record 1's own fade-out must leave record 5 alone, because State 2 marks a window
  // that is coming in.
  Start(1, 4, 1593);
  EXPECT_TRUE(SkipTransition());
  EXPECT_EQ(TransitionTable[5].State, 2);
  EXPECT_EQ(TransitionTable[1].State, 0);
  // A window fading out under transition 1 is.
  TransitionTable[5].State = 4;
  Start(1, 1, 0);
  EXPECT_TRUE(SkipTransition());
  EXPECT_EQ(TransitionTable[5].State, 0);
  EXPECT_EQ(CurrentTransition, 0);
  // The load fades are made to end on their next step.
  Start(10, 0x200000, 2800);
  EXPECT_TRUE(SkipTransition());
  // A start time of 0 makes the elapsed time the whole clock value. At rate 2800 that passes level
  // 255 once the clock is at 915 ms or more, so the end work is left to the next StepTransition.
  EXPECT_EQ(TransitionStartTime, 0u);
}

TEST(ScnTransitionClick, NothingRunningAndPendingLayerFade) {
  SceneFixture scene;
  EXPECT_FALSE(FinishTransitionOnClick());
  // No transition is current, yet the two waiting records make the click count. Record 46 moves
  // into 41 and 47 into 44 with their positions, both fully shown, and the script is run once for
  // the pair.
  TransitionTable[46] = {1, 2, 3, 4, 5, 6, 0, 0, 2, 0};
  TransitionTable[47] = {7, 8, 9, 10, 11, 12, 0, 1, 0x10, 0};
  EXPECT_TRUE(FinishTransitionOnClick());
  EXPECT_EQ(TransitionTable[41].State, 1);
  EXPECT_EQ(TransitionTable[41].Level, 255);
  EXPECT_EQ(TransitionTable[41].SourceX, 5);
  EXPECT_EQ(TransitionTable[44].State, 1);
  EXPECT_EQ(TransitionTable[44].Height, 10);
  EXPECT_EQ(TransitionTable[46].State, 0);
  EXPECT_EQ(ScriptRuns, 1);
}

TEST(ScnTransitionClick, EndsTheRunningRecord) {
  SceneFixture scene;
  std::memset(NextBackGroundBuffer, 9, ScreenBufferSize());
  Start(2, 8, 1593);
  EXPECT_TRUE(FinishTransitionOnClick());
  EXPECT_EQ(BackGroundBuffer[100], 9);
  EXPECT_EQ(TransitionTable[2].State, 0);
  EXPECT_EQ(TransitionTable[2].SourceY, int32_t(NowMs()));
  EXPECT_EQ(ScriptRuns, 1);
  // Unlike SkipTransition, a click does finish a text reveal: Rate jumps to the cell count in
  // SourceY, here 30.
  Start(6, 0x40, 0);
  TransitionTable[6].SourceY = 30;
  EXPECT_TRUE(FinishTransitionOnClick());
  EXPECT_EQ(TransitionTable[6].Rate, 30);
  EXPECT_EQ(TransitionTable[6].State, 1);
  EXPECT_EQ(CurrentTransition, 0);
  // Numbers without a record are handled without touching the table.
  for (int32_t n : {100, 200, -5, 64, 1000}) {
    CurrentTransition = n;
    EXPECT_TRUE(FinishTransitionOnClick()) << n;
    EXPECT_TRUE(SkipTransition()) << n;
    EXPECT_EQ(StepTransition(), 1) << n;
  }
}

TEST(ScnTransitionStep, TimedEffectEnd) {
  SceneFixture scene;
  TransitionRecord& fx = TransitionTable[12];
  // For this timed effect the second value is the duration, 500 ms, and Level holds the clock at
  // its start, not a brightness. At 501 ms the effect is over.
  fx = {8, 500, 0, 0, 0, 0, int32_t(NowMs()), 0, 0x1000000, 0};
  CurrentTransition = 12;
  ScriptRuns = 0;
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(CurrentTransition, 12);
  SetVirtualClock(NowMs() + 501);
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(ScriptRuns, 1);
  // Synchronous with a text reveal: the script keeps waiting and the reveal goes on.
  fx = {8, 500, 0, 0, 0, 0, int32_t(NowMs()), 0, 0x2000000, 0};
  OverlayTransitionTable[31].State = 1;
  TransitionTable[6].State = 0x40;
  CurrentTransition = 12;
  // The first effect left ScriptRuns at 1, so it is zeroed to show that the end of this one does
  // not run the script while the reveal in record 6 takes over as current.
  ScriptRuns = 0;
  SetVirtualClock(NowMs() + 501);
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(ScriptRuns, 0);
  EXPECT_EQ(CurrentTransition, 6);
  EXPECT_EQ(OverlayTransitionTable[31].State, 0);
  // ... or, with the page complete and waiting for a click, nothing restarts the script.
  fx = {8, 500, 0, 0, 0, 0, int32_t(NowMs()), 0, 0x2000000, 0};
  OverlayTransitionTable[31].State = 1;
  TransitionTable[6].State = 1;
  ClickWaitCount = 1;
  CurrentTransition = 12;
  SetVirtualClock(NowMs() + 501);
  StepTransition();
  EXPECT_EQ(ScriptRuns, 0);
  EXPECT_EQ(CurrentTransition, 0);
}

TEST(ScnTransitionStep, TimedWaitRestoresTheMode) {
  SceneFixture scene;
  PreviousGameMode = 0;
  GameMode = 27;
  TransitionTable[12] = {};
  TransitionTable[12].State = 0x10000000;
  // Level holds the clock value at which the wait ends. The wait still runs 99 ms on and ends at
  // exactly 100 ms, then gives back the saved game mode and clears the pending clicks.
  TransitionTable[12].Level = int32_t(NowMs() + 100);
  CurrentTransition = 12;
  ClickWaitCount = 2;
  EXPECT_EQ(StepTransition(), 1);
  SetVirtualClock(NowMs() + 99);
  EXPECT_EQ(StepTransition(), 1);
  SetVirtualClock(NowMs() + 1);
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(GameMode, 0);
  EXPECT_EQ(ClickWaitCount, 0);
  EXPECT_EQ(ScriptRuns, 1);
}

TEST(ScnTransitionWipe, PatternsEndAndFreeTheScript) {
  // Rate 64 is the step in pixels. The patterns with 10 steps match the width, 640 / 64, and those
  // with 8 match the height, 480 / 64 = 7.5 rounded up.
  struct Case {
    int pattern;
    int steps;
  } cases[] = {{0, 10}, {1, 10}, {2, 8}, {3, 8}, {4, 17}, {5, 10}, {6, 10}, {7, 8}, {8, 8}, {9, 10}, {10, 8}};
  for (const Case& c : cases) {
    SceneFixture scene(640, 480);
    TransitionTable[3] = {};
    TransitionTable[4] = {};
    TransitionTable[4].State = 0x8000;
    TransitionTable[4].Level = c.pattern;
    TransitionTable[4].Rate = 64;
    TransitionTable[4].SourceX = 640;
    TransitionTable[4].SourceY = 480;
    TransitionTable[3].Rate = -1;
    CurrentTransition = 4;
    ScriptRuns = 0;
    int steps = 0;
    while (CurrentTransition == 4 && steps < 100) {
      StepTransition();
      ++steps;
    }
    EXPECT_EQ(steps, c.steps) << c.pattern;
    EXPECT_EQ(TransitionTable[4].State, 1) << c.pattern;
    EXPECT_EQ(TransitionTable[4].Level, 255) << c.pattern;
    EXPECT_EQ(ScriptRuns, 1) << c.pattern;
    if (c.pattern == 4) {
      EXPECT_EQ(TransitionTable[3].SourceX, 640);
      EXPECT_EQ(TransitionTable[3].SourceY, 480);
    }
  }
}

TEST(ScnTransitionStep, ObjectPartMoveArrives) {
  SceneFixture scene;
  TransitionTable[23].X = 0;
  TransitionTable[23].Y = 100;
  // Record 24 describes the move and record 23 is what moves: target 25, 10 with steps of 10
  // across and 0 down. X goes 10, 20, 25, the last step being cut at the target.
  TransitionTable[24] = {25, 10, 10, 0, 0, 0, 2, 0, 0x2000, 0};
  CurrentTransition = 24;
  EXPECT_EQ(StepTransition(), 1);
  EXPECT_EQ(TransitionTable[23].X, 10);
  EXPECT_EQ(TransitionTable[23].Y, 10);  // a step of 0 arrives at once
  StepTransition();
  StepTransition();
  EXPECT_EQ(TransitionTable[23].X, 25);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(TransitionTable[24].State, 0);
}

TEST(ScnTransitionStep, CharacterChangeEndFillsTheSlot) {
  SceneFixture scene;
  std::memset(NextBackGroundBuffer, 5, ScreenBufferSize());
  std::memset(WorkBuffer, 6, LargeBufferSize());
  Start(15, 0x80, 6200);
  TransitionTable[15].Id = 1;
  At(414);
  // This fade returns 1 even on the step that ends it, so the end shows in the records and in
  // ScriptRuns, not in the result. With Id 1, the next picture goes to LayerImage2, the work
  // buffer to LayerMask2, and record 4 becomes the shown one.
  EXPECT_EQ(StepTransition(), 1);
  EXPECT_EQ(LayerImage2[0], 5);
  EXPECT_EQ(LayerMask2[SceneFixture::FrameBytes() - 1], 6);
  EXPECT_EQ(TransitionTable[4].State, 1);
  EXPECT_EQ(TransitionTable[4].Level, 255);
  EXPECT_EQ(ScriptRuns, 1);
}

TEST(ScnTransitionStep, PageEndFade) {
  SceneFixture scene;
  std::memset(BackGroundBuffer, 200, 16);
  FrameBuffer[0] = 9;
  SetMessageText(&MessageHistory[0], "page");
  PreviousGameMode = 1;
  GameMode = 8;
  TransitionTable[3].State = 1;
  TransitionTable[5].State = 1;
  Start(10, 0x800, 6200);
  // 414 ms at 6200 gives 256.7, so a single step does the whole page end: the message moves one
  // place down the history, the window records close and the mode saved before mode 8 comes back.
  At(414);
  EXPECT_EQ(StepTransition(), 1);
  EXPECT_STREQ(MessageHistory[1].Text, "page");
  EXPECT_EQ(MessageHistory[0].Text[0], 0);
  EXPECT_EQ(TransitionTable[1].Id, 8);
  EXPECT_EQ(TransitionTable[1].Level, 255);
  EXPECT_EQ(BackGroundBuffer[0], 0);
  EXPECT_EQ(BackGroundBuffer[4], 200);
  EXPECT_EQ(FrameBuffer[0], 0);
  EXPECT_EQ(TransitionTable[3].State, 0);
  EXPECT_EQ(TransitionTable[5].State, 0);
  EXPECT_EQ(GameMode, 1);
  EXPECT_EQ(ScriptRuns, 1);
}

TEST(ScnTransitionStep, OverlayFade) {
  SceneFixture scene;
  TransitionRecord& parts = OverlayTransitionTable[2];
  parts = {};
  parts.State = 2;
  parts.Rate = 2800;
  // Free parts fade in the overlay table and have their own step function, but share
  // CurrentTransition and TransitionStartTime with the others. The level rule is the same: 500 ms
  // at 2800 gives 140, and 915 ms ends it.
  CurrentTransition = kFreePartsTransition;
  TransitionStartTime = NowMs();
  SetVirtualClock(NowMs() + 500);
  StepFreePartsTransition();
  EXPECT_EQ(parts.Level, 140);
  SetVirtualClock(NowMs() + 415);
  StepFreePartsTransition();
  EXPECT_EQ(parts.State, 1);
  EXPECT_EQ(parts.Level, 255);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(ScriptRuns, 1);
}

// Record fields come from scripts: any values step, click and skip without harm.
TEST(ScnTransitionStep, WildRecordsAreHarmless) {
  // The extremes provoke overflow in sums and products, 0 and the negatives hit divisors and
  // sizes, and 31 and 33 lie on either side of the 32-pixel strip.
  const int32_t wild[] = {INT32_MIN, -100000, -1, 0, 1, 31, 33, 100000, INT32_MAX};
  const int32_t states[] = {2, 4, 8, 0x10, 0x40, 0x80, 0x200, 0x1000, 0x2000, 0x8000, 0x10000, 0x20000,
                            0x100000, 0x800000, 0x1000000, 0x10000000, 0x20000000};
  for (int32_t state : states) {
    for (int32_t v : wild) {
      SceneFixture scene(640, 480);
      // The masks keep the selectors small while the other fields stay wild: modes 0 to 3 here,
      // and patterns 0 to 15 below, which goes past the highest pattern, 10, of the wipe test.
      BlindsMode = v & 3;
      for (int n : {3, 4, 6, 10, 12, 24}) TransitionTable[n] = {v, v, v, v, v, v, v, v, state, v};
      TransitionTable[4].Level = v & 15;
      WaitCellList[0] = v;
      for (int n : {4, 6, 10, 12, 24}) {
        CurrentTransition = n;
        TransitionStartTime = NowMs() - uint32_t(v & 0xffff);
        for (int i = 0; i < 3; ++i) StepTransition();
        FinishTransitionOnClick();
        // The steps and the click may have ended the transition, so it is made current again to
        // give SkipTransition something to work on.
        CurrentTransition = n;
        SkipTransition();
      }
    }
  }
  // No values are compared; the test passes when every combination returns without a crash or a
  // hang.
  SUCCEED();
}
