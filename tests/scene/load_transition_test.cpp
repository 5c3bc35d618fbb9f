// The load and title-return fades: the quick load and the slot load at their ends, the
// loads into a custom menu and the flow chart, the post-load fade and the title return.
#include <gtest/gtest.h>

#include <string>

#include "input/save_files.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/system.h"
#include "scene/load_transition.h"
#include "scene/transition.h"
#include "script/script_store.h"
#include "state/input_state.h"
#include "state/save_state.h"
#include "state/script_state.h"
#include "state/settings.h"
#include "tests/input/save_fixture.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {
// Each test starts a fade, moves the virtual clock and calls StepTransition, which works out the
// level from the time since TransitionStartTime. The level is elapsed ms times Rate / 10000, and
// the load or jump happens once it has passed 255. The members give each test a cleared scene and
// a save folder.
class LoadFades : public testing::Test {
 protected:
  // A save of the story at script 1, then the scene cleared.
  void SaveStory(int32_t mode, bool slot) {
    GameMode = mode;
    ScriptNumber = 1;
    StatementCount = 6;
    // Flag 4 is the witness for the load: it is saved as 1, cleared with the scene, and can return
    // only from the file.
    FlagTable[4] = 1;
    // A failed ASSERT leaves only this helper, not the test that called it.
    if (slot) ASSERT_TRUE(SaveGameToSlot(2));
    else ASSERT_TRUE(SaveGameToFile(kQuickSaveFile));
    SceneFixture::ClearRecords();
  }
  void StartQuickLoad() {
    // The quick load runs as the message record's transition, while rate and level are kept in the
    // screen fade record.
    CurrentTransition = kRecQuickSaveMessage;
    Rec(kRecQuickSaveMessage).State = 0x40000000;
    Rec(kRecQuickSaveMessage).Id = 1;
    Rec(kRecScreenFade).Rate = 5000;
    TransitionStartTime = NowMs();
    GameMode = kModeSystemRun;
  }
  void StartSlotLoad() {
    CurrentTransition = kRecScreenFade;
    Rec(kRecScreenFade).State = 0x40000000;
    Rec(kRecScreenFade).Rate = 4500;
    LoadTargetSlot = 2;
    TransitionStartTime = NowMs();
    GameMode = kModeSystemRun;
  }

  SceneFixture scene_{1024, 768};
  SaveGameFolder game_{3, 20};
};

TEST_F(LoadFades, QuickLoadBelow256ChangesOnlyTheLevelThenLoadsAndFadesIn) {
  SaveStory(kModeStory, false);
  StartQuickLoad();
  AdvanceVirtualClock(40);
  EXPECT_EQ(StepTransition(), 1);
  // 40 ms at rate 5000: 40 * 5000 / 10000 = 20.
  EXPECT_EQ(Rec(kRecScreenFade).Level, 20);
  EXPECT_EQ(FlagTable[4], 0);
  EXPECT_EQ(Rec(kRecQuickSaveMessage).State, 0x40000000);
  // Now 640 ms in all, which gives 320, so this step loads the file and starts the second fade.
  AdvanceVirtualClock(600);
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(FlagTable[4], 1);
  EXPECT_EQ(CurrentTransition, kRecScreenFade);
  EXPECT_EQ(Rec(kRecScreenFade).State, 0x400);
  EXPECT_EQ(Rec(kRecScreenFade).Rate, 3000);
  EXPECT_EQ(Rec(kRecQuickSaveMessage).State, 1);
  EXPECT_EQ(Rec(kRecQuickSaveMessage).Id, 1);
  EXPECT_EQ(Rec(kRecNamePlate).Level, 255);
  // The post-load fade counts from the load and gives the saved mode back at its end.
  Rec(kRecCharacterSlot0).State = 0x60000;
  // The new fade runs downwards at rate 3000: 800 ms take 240 off 255, and 900 ms would take 270,
  // which ends it.
  AdvanceVirtualClock(800);
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(Rec(kRecScreenFade).Level, 255 - 240);
  // The saved mode is held back until the fade is over, so the story does not run behind a dark
  // screen.
  EXPECT_EQ(GameMode, kModeSystemRun);
  AdvanceVirtualClock(100);
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(GameMode, kModeStory);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(Rec(kRecCharacterSlot0).State, 0x2000);
  EXPECT_EQ(Rec(kRecCharacterSlot0).Level, 255);
}

TEST_F(LoadFades, SlotLoadIntoACustomMenuSkipsTheCommonRestore) {
  SaveStory(kModeCustomMenu, true);
  StartSlotLoad();
  // Set to 0 and checked after the load to show that the common restore left this record alone.
  Rec(kRecNamePlate).State = 0;
  AdvanceVirtualClock(1000);
  EXPECT_EQ(StepTransition(), 2);
  // The menu's definition enters the custom-menu mode; it fades in from there.
  EXPECT_EQ(GameMode, kModeCustomMenu);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(Rec(kRecScreenFade).Rate, 2800);
  EXPECT_EQ(Rec(kRecScreenFade).State, 4);
  EXPECT_EQ(Rec(kRecNamePlate).State, 0);
  EXPECT_EQ(Overlay(kOvlCustomMenuFade).State, 4);
}

TEST_F(LoadFades, SlotLoadIntoTheChartWithSimpleEffectsEndsOnTheNextStep) {
  SaveStory(kModeChart, true);
  EffectsSimple = 1;
  StartSlotLoad();
  AdvanceVirtualClock(1000);
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(GameMode, kModeChartFadeOut);
  EXPECT_EQ(CurrentTransition, kChartFadeTransition);
  EXPECT_EQ(Rec(kRecScreenFade).Level, 15);
  // A start time of 0 makes the elapsed time very large, so the next step finds the fade complete.
  EXPECT_EQ(TransitionStartTime, 0u);
  EXPECT_EQ(ClickWaitCount, 1);
  // The setting is global and would change the fades of later tests.
  EffectsSimple = 0;
}

TEST_F(LoadFades, AFileThatFailsAtTheEndGoesBackToTheTitle) {
  StartSlotLoad();  // slot 2 was never saved
  AdvanceVirtualClock(1000);
  // The missing file is noticed only when the fade ends. By then the game cannot go back, so the
  // title's script is started.
  EXPECT_EQ(StepTransition(), 2);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(ScriptNumber, 1);
  EXPECT_EQ(IsAdvScriptSet(), 0);
  EXPECT_EQ(ScriptRuns, 1);
}

TEST_F(LoadFades, BackToTheTitleKeepsTheQuickSaveRecordOnlyWhenOneExists) {
  for (int32_t id : {0, 1}) {
    SCOPED_TRACE(id);
    SceneFixture::ClearRecords();
    // The 7 marks this record's x. It survives the return to the title only with Id 1, while its
    // state is cleared in both cases.
    Rec(kRecQuickSaveMessage) = TransitionRecord{7, 8, 0, 270, 128, 22, 0, id, 1, 0};
    Rec(kRecText).State = 1;
    TransitionRecord& fade = Rec(kRecScreenFade);
    // The value has only the top bit set and does not fit a signed literal, hence the cast.
    fade.State = int32_t(0x80000000u);
    fade.Rate = 4500;
    CurrentTransition = kRecScreenFade;
    TransitionStartTime = NowMs();
    // 20 ms at rate 4500 give level 9, so the fade is visibly under way but not finished.
    AdvanceVirtualClock(20);
    EXPECT_EQ(StepTransition(), 1);
    EXPECT_GT(Rec(kRecScreenFade).Level, 0);
    AdvanceVirtualClock(1000);
    EXPECT_EQ(StepTransition(), 2);
    EXPECT_EQ(Rec(kRecQuickSaveMessage).X, id ? 7 : 0);
    EXPECT_EQ(Rec(kRecQuickSaveMessage).Id, id);
    EXPECT_EQ(Rec(kRecQuickSaveMessage).State, 0);
    EXPECT_EQ(Rec(kRecText).State, 0);
    // The record is not just cleared: it gets its layout values back, as does the window record
    // below.
    EXPECT_EQ(Rec(kRecText).X, 85);
    EXPECT_EQ(Rec(kRecWindow).SourceY, 166);
    EXPECT_EQ(ScriptNumber, 1);
  }
}

TEST_F(LoadFades, TitleReturnAndFadeAndJump) {
  JumpTargetScript = 2;
  Rec(kRecScreenFade) = TransitionRecord{0, 0, 0, 0, 0, 0, 0, 0, 0x4000, 4500};
  CurrentTransition = kRecScreenFade;
  MenubarTitleEntry = 1;
  TransitionStartTime = NowMs();
  AdvanceVirtualClock(1000);
  EXPECT_EQ(StepTransition(), 1);
  EXPECT_EQ(ScriptNumber, 2);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(MenubarTitleEntry, 0);
  // The target is used once and then falls back to script 1.
  EXPECT_EQ(JumpTargetScript, 1);
  // The fade and jump takes the new script number from LoadTargetSlot.
  JumpTargetScript = 2;
  LoadTargetSlot = 5;
  Rec(kRecScreenFade) = TransitionRecord{0, 0, 0, 0, 0, 0, 0, 0, 0x100, 4500};
  CurrentTransition = kRecScreenFade;
  TransitionStartTime = NowMs();
  AdvanceVirtualClock(1000);
  EXPECT_EQ(StepTransition(), 1);
  EXPECT_EQ(ScriptNumber, 5);
  EXPECT_EQ(Rec(kRecScreenFade).Level, 255);
  // Unlike the title return, this fade keeps its state and stays at full level after the jump.
  EXPECT_EQ(Rec(kRecScreenFade).State, 0x100);
}
}  // namespace
