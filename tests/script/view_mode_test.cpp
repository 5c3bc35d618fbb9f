// The view mode: the scan of a stretch, the steps back and forward, the fast run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/commands.h"
#include "script/script_store.h"
#include "script/view_mode.h"
#include "state/game_state.h"
#include "state/script_state.h"
#include "tests/engine_reset.h"
#include "tests/test_util.h"

namespace {

class ScrViewMode : public ::testing::Test {
 protected:
  void SetUp() override { ResetEngineForTest(); }
  void TearDown() override { ResetEngineForTest(); }
  // Script 0 of the system set holds `text`; the cursor on the first ';'.
  void Install(const std::vector<std::string>& scripts) {
    sys_ = UnmaskedTextArchive(scripts);
    const std::string none = UnmaskedTextArchive({""});
    InstallScriptSets(sys_.data(), sys_.size(), none.data(), none.size());
    JumpToScript(0);
    ScriptCursor = std::strchr(ScriptCursor, ';');
  }
  // The text from the cursor on.
  static std::string Rest() { return std::string(ScriptCursor, ActiveSetEnd); }
  std::string sys_;
};

TEST_F(ScrViewMode, TheScanCountsUnlockedViewsAlongTheBranches) {
  struct Case {
    const char* script;
    std::vector<int> set;  // bank 0 entries set to 1
    int unlocked;
    std::vector<int> marks;
  } cases[] = {
      // Only entry 5 of two: one counted, the false segment taken, its ViewDec takes it back.
      {"%ViewMode(0,1);%GetOmake(0,5,6);#%View(0);#%ViewDec();%View(1);#%View(2);", {5}, 0, {1, 2}},
      // Both set: the true segment, which runs on into the false one (as the executor does).
      {"%ViewMode(0,1);%GetOmake(0,5,6);#%View(0);#%ViewDec();%View(1);#%View(2);", {5, 6}, 1, {0, 1, 2}},
      {"%ViewMode(0,1);%GetOmake(0,5,6);#%View(0);%SkipScript(1);#%View(1);#", {5, 6}, 2, {0, 1}},
      // a1 = 0 tests entry 0 and counts it; a1 < 0 holds with nothing counted.
      {"%ViewMode(0,1);%GetOmake(0,0);#%View(3);#%View(4);#", {0}, 1, {3, 4}},
      {"%ViewMode(0,1);%GetOmake(0,0);#%View(3);#%View(4);#", {}, 0, {4}},
      {"%ViewMode(0,1);%GetOmake(0-1,);#%View(3);#%View(4);#", {}, 0, {3, 4}},
      // The next ViewMode ends the scan; views above 31 record nothing.
      {"%ViewMode(0,1);%View(1);%View(32);%View(4000000000);%ViewMode(0,0);%View(2);", {}, 0, {1}},
      // No end mark: the scan stops at the end of the set.
      {"%ViewMode(0,1);%GetOmake(0,1);#%View(5);", {1}, 1, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ResetEngineForTest();
    for (int e : c.set) OmakeTable[0][e] = 1;
    Install({c.script});
    const char* cursor = ScriptCursor;
    ScriptArgs a{};
    a.a[1] = 1;
    Cmd_ViewMode(a);
    EXPECT_EQ(ScriptCursor, cursor);
    EXPECT_EQ(ViewModeState.ViewOn, 1);
    EXPECT_EQ(ViewModeState.UnlockedViews, c.unlocked);
    std::vector<int> marks;
    for (int i = 0; i < kViewCount; ++i)
      if (ViewModeState.ViewMarks[i]) marks.push_back(i);
    EXPECT_EQ(marks, c.marks);
    for (int m : c.marks) EXPECT_EQ(*ViewModeState.ViewPositions[m], ';');
  }
  // ViewMode with a1 = 0 clears the stretch.
  Cmd_ViewMode(ScriptArgs{});
  EXPECT_EQ(ViewModeState.ViewOn, 0);
  EXPECT_EQ(ViewModeState.ViewMarks[5], 0);
}

TEST_F(ScrViewMode, StepsForwardStayWithinTheUnlockedViews) {
  ViewModeState.UnlockedViews = 2;
  ViewModeState.ViewSteps = 1;
  EXPECT_TRUE(StepViewForward());
  EXPECT_EQ(ViewModeState.ViewSteps, 2);
  EXPECT_FALSE(StepViewForward());
  EXPECT_EQ(ViewModeState.ViewSteps, 2);
  ViewModeState.UnlockedViews = 0;
  ViewModeState.ViewSteps = 0;
  EXPECT_FALSE(StepViewForward());
}

TEST_F(ScrViewMode, AStepBackGoesToTheNearestEarlierRecordedView) {
  Install({"%ViewMode(0,1);%View(0);%SetFlag(1);%View(1);%SetFlag(2);%View(3);%SetFlag(3);"});
  ScanViewMode(0);
  const char* view1 = ViewModeState.ViewPositions[1];
  ViewModeState.ViewMarks[3] = 0;  // marks for views 0 and 1 only
  ViewModeState.CurrentView = 3;
  ViewModeState.ViewSteps = 2;
  ClickWaitCount = 1;
  // A running transition, no page wait, no steps taken: nothing moves.
  CurrentTransition = 5;
  EXPECT_FALSE(StepViewBack(0));
  CurrentTransition = 0;
  ClickWaitCount = 0;
  EXPECT_FALSE(StepViewBack(0));
  ClickWaitCount = 1;
  ViewModeState.ViewSteps = 0;
  EXPECT_FALSE(StepViewBack(0));
  ViewModeState.ViewSteps = 2;
  EXPECT_TRUE(StepViewBack(0));
  EXPECT_EQ(ScriptCursor, view1);
  EXPECT_EQ(ViewModeState.CurrentView, 1);
  EXPECT_EQ(ViewModeState.ViewSteps, 1);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(ClickWaitCount, 0);
  // An armed fast run steps back without the page wait; a view far above 31 searches from 31.
  ViewSkipPending = 1;
  ViewModeState.CurrentView = 1000;
  EXPECT_TRUE(StepViewBack(0));
  EXPECT_EQ(ViewModeState.CurrentView, 1);
  // From view 0 there is none before it.
  ViewModeState.CurrentView = 0;
  ViewModeState.ViewSteps = 3;
  EXPECT_FALSE(StepViewBack(0));
  ClearViewMode();
  EXPECT_FALSE(StepViewBack(0));
}

TEST_F(ScrViewMode, TheFastRunActsOnItsOwnStatementsOnly) {
  Install({"%View(0);%SetFlag(3);%SetCount(3,1);%SetFlag(1-2);%SetOmake(2,7);%SetTitle(\"Gallery\");"
           "%GetFlag(3);#%SetFlag(4);#%SetFlag(5);#%GetFlag(6);#%SetFlag(7);#%SetFlag(8);#"
           "%ViewPrc(0);%SetFlag(9);"});
  ViewModeState.ViewOn = 1;
  ViewSkipPending = 1;
  StatementCount = 10;
  EXPECT_TRUE(RunViewSkip());
  EXPECT_EQ(FlagTable[3], 1);
  EXPECT_EQ(CountTable[3], 0);
  EXPECT_EQ(FlagTable[12], 1);
  EXPECT_EQ(OmakeTable[2][7], 1);
  EXPECT_STREQ(SaveTitle, "Gallery");
  EXPECT_EQ(FlagTable[4], 1);
  EXPECT_EQ(FlagTable[5], 1);  // the true segment runs on into the false one
  EXPECT_EQ(FlagTable[7], 0);
  EXPECT_EQ(FlagTable[8], 1);
  EXPECT_EQ(FlagTable[9], 0);  // the run stops after ViewPrc
  EXPECT_EQ(ViewSkipPending, 0);
  EXPECT_EQ(Rest().rfind(";%SetFlag(9);", 0), 0u);
  EXPECT_EQ(StatementCount, 10 + 11);
}

TEST_F(ScrViewMode, AFastRunEndsAtEndSkipOrTheEndOfTheSetAndALoadScriptLoopIsBounded) {
  Install({"%View(0);%LoadScript(1);", "%SetFlag(2);%EndSkip();%SetFlag(3);"});
  ViewSkipPending = 1;
  EXPECT_TRUE(RunViewSkip());
  EXPECT_EQ(FlagTable[2], 1);
  EXPECT_EQ(FlagTable[3], 0);
  EXPECT_EQ(ScriptNumber, 1);
  EXPECT_EQ(StatementCount, 2);
  EXPECT_EQ(ViewSkipPending, 1);  // EndSkip keeps it
  // No end mark at all.
  Install({"%View(0);%SetFlag(4);"});
  EXPECT_TRUE(RunViewSkip());
  EXPECT_EQ(FlagTable[4], 1);
  // A script that loads itself.
  Install({"%View(0);%LoadScript(0);"});
  EXPECT_TRUE(RunViewSkip());
  EXPECT_EQ(ScriptNumber, 0);
  // A text longer than its slot is cut.
  Install({"%View(0);%SetTitle(\"" + std::string(400, 'x') + "\");%EndSkip();"});
  EXPECT_TRUE(RunViewSkip());
  EXPECT_EQ(std::strlen(SaveTitle), 47u);
}

TEST_F(ScrViewMode, TheCommandsSetTheViewAndArmTheFastRun) {
  ScriptArgs a{};
  a.a[0] = 7;
  Cmd_View(a);
  EXPECT_EQ(ViewModeState.CurrentView, 7);
  a.a[0] = 1;
  Cmd_ViewPrc(a);
  EXPECT_EQ(ViewSkipPending, 1);
  a.a[0] = 2;
  Cmd_ViewPrc(a);
  EXPECT_EQ(ViewSkipPending, 0);
}

}  // namespace
