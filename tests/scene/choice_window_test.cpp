/*
 * Steps the choice buttons through their animations one call at a time and compares positions,
 * widths and modes with worked numbers, then checks the countdown, the window definitions and the
 * custom click areas. Everything passes through global tables: a test fills the button record and
 * ScreenObjectTable, usually with StartButtons, calls a step function and reads the same tables
 * back. GameMode stays kModeChoiceBuild while an entry animation runs, so the stepping loops end
 * on it, with a turn limit against hanging. The fixtures differ in screen width because the
 * expected coordinates depend on it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/scene_lock.h"
#include "scene/choice_window.h"
#include "scene/screen_effects.h"
#include "state/choice.h"
#include "state/script_state.h"
#include "state/parts.h"
#include "state/scene_state.h"
#include "tests/scene/scene_fixture.h"
#include "script/script_store.h"
#include "tests/test_util.h"

namespace {

const PartRecord& B(int i) { return ScreenObjectTable[i]; }

// A choice of c buttons of `kind` laid out at 1024 wide, about to be stepped.
void StartButtons(int kind, int c) {
  TransitionRecord& r = Rec(kRecChoiceButtons);
  r = TransitionRecord{};
  r.State = kChoiceAnimating;
  // Id holds the number of buttons less two, so 2, 3 and 4 buttons give 0, 1 and 2.
  r.Id = c - 2;
  CurrentTransition = kRecChoiceButtons;
  GameMode = kModeChoiceBuild;
  PreviousGameMode = kModeStory;
  const int32_t flags[4] = {};
  SetupChoiceButtons(kind, 0, flags);
}

class ChoiceButtons : public ::testing::Test {
 protected:
  SceneFixture scene_{1024, 768};
};
class ChoiceButtons800 : public ::testing::Test {
 protected:
  SceneFixture scene_{800, 600};
};

}  // namespace

TEST_F(ChoiceButtons, KindOneFliesApartAndSnapsOnTheFifthStep) {
  StartButtons(kChoiceKindFlyApart, 2);
  // The buttons part by 12 a step. A fifth full step would give 226 and 346, beyond the resting
  // rows 233 and 340, so the rows themselves are expected then.
  const int32_t y0[] = {274, 262, 250, 238}, y1[] = {298, 310, 322, 334};
  for (int turn = 0; turn < 4; ++turn) {
    StepChoiceButtons();
    EXPECT_EQ(B(0).Y, y0[turn]);
    EXPECT_EQ(B(1).Y, y1[turn]);
    EXPECT_EQ(GameMode, kModeChoiceBuild);
  }
  StepChoiceButtons();
  EXPECT_EQ(B(0).Y, 233);
  EXPECT_EQ(B(1).Y, 340);
  EXPECT_EQ(GameMode, kModeChoice);
  EXPECT_EQ(CurrentTransition, 0);
  // An entry animation leaves its record at state 1, not 0, although no transition is current any
  // more.
  EXPECT_EQ(Rec(kRecChoiceButtons).State, 1);
}

TEST_F(ChoiceButtons, KindTwoSlidesInStaggeredAndSettlesAtItsSourceX) {
  StartButtons(kChoiceKindSlideIn, 2);
  // Widths per turn: button 0 from 0, button 1 from -120.
  const int32_t w0[] = {96, 192, 288, 384, 480, 576, 664, 664, 664};
  // Button 0 gains 96 a turn up to 576; the seventh turn would make 672 and is held at the full
  // width of 664.
  const int32_t w1[] = {-24, 72, 168, 264, 360, 456, 552, 664, 664};
  // X stays at 0 while the button grows and starts to move in the turn the full width is reached.
  const int32_t x0[] = {0, 0, 0, 0, 0, 0, 40, 80, 186};
  for (int turn = 0; turn < 9; ++turn) {
    StepChoiceButtons();
    EXPECT_EQ(B(0).Width, w0[turn]) << turn;
    EXPECT_EQ(B(1).Width, w1[turn]) << turn;
    EXPECT_EQ(B(0).X, x0[turn]) << turn;
  }
  EXPECT_EQ(B(1).Kind, 1);
  // Button 1 fills up one turn after button 0, so it needs a little longer to settle.
  for (int turn = 0; turn < 3 && GameMode == kModeChoiceBuild; ++turn) StepChoiceButtons();
  EXPECT_EQ(GameMode, kModeChoice);
  EXPECT_EQ(B(0).X, 186);
  EXPECT_EQ(B(1).X, 186);
  EXPECT_EQ(B(0).Y, 233);
  EXPECT_EQ(B(1).Y, 340);
  EXPECT_EQ(Rec(kRecChoiceButtons).Rate, 2);
}

TEST_F(ChoiceButtons800, KindThreeDropsToTheRowsOfItsWidth) {
  struct Case {
    int c;
    std::vector<int32_t> targets;
  };
  for (const Case& k : {Case{2, {206, 284}}, Case{3, {168, 246, 324}}, Case{4, {128, 206, 284, 362}}}) {
    StartButtons(kChoiceKindStatic, k.c);  // the rows at 1024, then dropped from 0 as kind 3
    // The static setup supplies the table entries; these four assignments then start the drop on
    // them, whatever state that setup left behind.
    Rec(kRecChoiceButtons).State = kChoiceAnimating;
    Rec(kRecChoiceButtons).Level = kChoiceKindDropIn;
    GameMode = kModeChoiceBuild;
    CurrentTransition = kRecChoiceButtons;
    // Every slot is zeroed, so no row from a case with another button count can pass as a result.
    for (int i = 0; i < 4; ++i) ScreenObjectTable[i].Y = 0;
    int turns = 0;
    while (GameMode == kModeChoiceBuild && turns < 20) {
      StepChoiceButtons();
      // Checked on each turn, because an overshoot that is corrected later would not show in the
      // final rows.
      for (int i = 0; i < k.c; ++i) EXPECT_LE(B(i).Y, k.targets[i]);
      ++turns;
    }
    for (int i = 0; i < k.c; ++i) EXPECT_EQ(B(i).Y, k.targets[i]) << k.c;
    // This makes 7, 9 and 10 turns for two, three and four buttons, well below the limit of 20.
    EXPECT_EQ(turns, (k.c == 2 ? 5 : k.c == 3 ? 7 : 8) + 2) << k.c;
  }
}

TEST_F(ChoiceButtons800, KindFourAt800EndsAsTheWorkedExample) {
  TransitionRecord& r = Rec(kRecChoiceButtons);
  // The cleared record leaves Id at 0, which stands for two buttons.
  r = TransitionRecord{};
  r.State = kChoiceAnimating;
  r.Level = kChoiceKindBothSides;
  GameMode = kModeChoiceBuild;
  // The two buttons begin at opposite edges, x 0 and x 800, on the rows 206 and 284 that the drop
  // test expects for two buttons.
  ScreenObjectTable[0] = PartRecord{0, 206, 0, 48, 720, 48, 0, 0, 1, 0, 0, 0};
  ScreenObjectTable[1] = PartRecord{800, 284, 0, 48, 80, 48, 0, 0, 1, 0, 0, 0};
  for (int turn = 0; turn < 40 && GameMode == kModeChoiceBuild; ++turn) StepChoiceButtons();
  EXPECT_EQ(GameMode, kModeChoice);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(B(i).X, 80);
    // SourceX has to end equal to X, so picture and position agree for both buttons although they
    // came from different sides.
    EXPECT_EQ(B(i).SourceX, 80);
    EXPECT_EQ(B(i).Width, 656);
  }
}

TEST_F(ChoiceButtons, KindFourAt1024Settles) {
  StartButtons(kChoiceKindBothSides, 4);
  for (int turn = 0; turn < 80 && GameMode == kModeChoiceBuild; ++turn) StepChoiceButtons();
  // Four buttons end in a different mode from two: the final mode depends on the button count.
  EXPECT_EQ(GameMode, kModeChoice3);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(B(i).X, 186);
    EXPECT_EQ(B(i).Width, 664);
  }
}

TEST_F(ChoiceButtons, KindFiveLeavesOneButtonAfterAnotherAndEndsTheChoice) {
  for (int x : {186, 76}) {  // the 1024 layout, and the layout table's x at 1024
    StartButtons(kChoiceKindStatic, 2);
    for (int i = 0; i < 2; ++i) ScreenObjectTable[i].X = x;
    TransitionRecord& r = Rec(kRecChoiceButtons);
    r.Level = kChoiceKindLeaving;
    r.State = kChoiceAnimating;
    ScreenObjectTable[0].Kind = 4;
    // The expected end is kModeStory, so leaving must not simply go back to this previous mode.
    PreviousGameMode = kModeChoice;
    GameMode = kModeChoiceBuild;
    ScriptRuns = 0;
    int turns = 0;
    // A leaving choice clears its record to 0, whereas an entry ends at 1, so the loop waits for
    // the state and not for the mode.
    while (Rec(kRecChoiceButtons).State != 0 && turns < 100) {
      StepChoiceButtons();
      // The sum is widened to 64 bits so that a runaway position cannot overflow it; a button with
      // Kind 0 is gone and counts without its width.
      for (int i = 0; i < 2; ++i) EXPECT_LE(int64_t(B(i).X) + (B(i).Kind ? B(i).Width : 0), 1024 + 80);
      ++turns;
    }
    EXPECT_LT(turns, 100) << x;
    EXPECT_EQ(GameMode, kModeStory);
    EXPECT_EQ(ScriptRuns, 1);
  }
}

TEST_F(ChoiceButtons, TheCountdownRunsOutAndAcknowledgeTakesTheLastBranch) {
  const std::string s = UnmaskedTextArchive({"%SetSelectTM(2,1); # one # two # three %End();"}),
                    none = UnmaskedTextArchive({""});
  InstallScriptSets(s.data(), s.size(), none.data(), none.size());
  // The cursor starts behind the command, so the three # marks ahead of it are the branches.
  ScriptCursor = std::strchr(ActiveSetBase, ';');
  StartButtons(kChoiceKindSlideIn, 2);
  GameMode = kModeChoice;
  PartRecord& bar = ScreenObjectTable[kObjChoiceBar];
  bar.Kind = kChoiceBarCounting;
  bar.Extra2 = 1;
  // Two ticks bring this counter from 2 to 0, and the third finds it used up and marks the bar as
  // run out.
  bar.AltSourceY = 2;
  TickChoiceFlash();
  TickChoiceFlash();
  EXPECT_EQ(bar.AltSourceY, 0);
  TickChoiceFlash();
  EXPECT_EQ(bar.Kind, kChoiceBarRunOut);
  // The tick only marks the bar; this call takes the branch and keeps kModeChoice as the previous
  // mode.
  StepChoiceCountdown();
  EXPECT_EQ(bar.Kind, kChoiceBarHandled);
  EXPECT_EQ(GameMode, kModeChoiceBuild);
  EXPECT_EQ(PreviousGameMode, kModeChoice);
  // With "three" still ahead and "two" no longer found, the cursor must be inside the last branch.
  EXPECT_NE(std::strstr(ScriptCursor, "three"), nullptr);
  EXPECT_EQ(std::strstr(ScriptCursor, "two"), nullptr);
  EXPECT_EQ(ScreenObjectTable[kObjChoiceBarFrame].Kind, 1);
  // The buttons do not leave at once: further ticks carry the bar from handled to leaving, which
  // starts the leaving animation.
  for (int i = 0; i < 30; ++i) TickChoiceFlash();
  EXPECT_EQ(bar.Kind, kChoiceBarLeaving);
  EXPECT_EQ(Rec(kRecChoiceButtons).Level, kChoiceKindLeaving);
  EXPECT_EQ(CurrentTransition, kRecChoiceButtons);
}

TEST_F(ChoiceButtons, DefinitionKeywordsFillTheTables) {
  // Window 7 and the unknown keyword stand before the mouse areas, so the areas are filled only if
  // parsing goes on past both.
  std::string block =
      "%SetSelectWindow(1,10,20,400,80,0,0);%SetRollWindow(1,10,20,400,80,0,100);"
      "%SetReadedWindow(1,12,22,400,80,0,200);%SetSelectFont(1,30,40);%SetSelectWindow(7,1,1,1,1,1,1);"
      "%Unknown(1,2,3);";
  // Each area has its own index as x, which later proves that they were stored in order of
  // appearance.
  for (int i = 0; i < 17; ++i) block += "%SetMouseArea(" + std::to_string(i) + ",0,8,8,2);";
  block += "$%SetSelectWindow(2,1,1,1,1,1,1);";
  const std::string archive = UnmaskedTextArchive({block});
  ClearChoiceWindowTables();
  ASSERT_TRUE(ApplyChoiceWindowDefinition(archive.data(), archive.size(), 0));
  EXPECT_EQ(ChoiceWindowLook[1].X, 10);
  EXPECT_EQ(ChoiceWindowLook[1].Enabled, 1);
  EXPECT_EQ(ChoiceWindowLook[1].LookFlag, 0);
  EXPECT_EQ(ChoiceWindowRoll[1].SourceY, 100);
  EXPECT_EQ(ChoiceWindowRoll[1].LookFlag, 1);
  EXPECT_EQ(ChoiceWindowReaded[1].SourceY, 200);
  EXPECT_EQ(ChoiceFont[1].X, 30);
  EXPECT_EQ(ChoiceFont[1].Y, 40);
  EXPECT_EQ(ChoiceWindowLook[2].Enabled, 0);  // behind the '$'
  for (int i = 0; i < kChoiceAreaCount; ++i) EXPECT_EQ(ChoiceMouseOwner[2].Areas[i].X, i);
  // The archive holds one block, number 0, so asking for block 3 fails.
  EXPECT_FALSE(ApplyChoiceWindowDefinition(archive.data(), archive.size(), 3));
}

TEST_F(ChoiceButtons, MarkChoiceReadTakesTheReadLookOnlyOnAnEnabledWindow) {
  ClearChoiceWindowTables();
  // Flag 5 marks the choice as read. The calls below each differ from the accepted one in a single
  // point: window not enabled, flag 6, flag 500, window 9.
  FlagTable[5] = 1;
  ChoiceWindowReaded[2] = ChoiceWindowRecord{7, 8, 9, 10, 11, 12, {}, 1, {}, 0};
  EXPECT_FALSE(MarkChoiceRead(0, 5, 2));
  EXPECT_EQ(ChoiceWindowLook[2].X, 0);
  ChoiceWindowLook[2].Enabled = 1;
  EXPECT_FALSE(MarkChoiceRead(0, 6, 2));
  EXPECT_FALSE(MarkChoiceRead(0, 500, 2));
  EXPECT_FALSE(MarkChoiceRead(0, 5, 9));
  EXPECT_TRUE(MarkChoiceRead(0, 5, 2));
  EXPECT_EQ(ChoiceWindowLook[2].X, 7);
  EXPECT_EQ(ChoiceWindowLook[2].SourceY, 12);
}

TEST_F(ChoiceButtons, TheCustomWindowsAreasHoverAndClick) {
  const std::string s = UnmaskedTextArchive({"%SetSelectCst(0,0,0,10); # one # two # three %End();"}),
                    none = UnmaskedTextArchive({""});
  InstallScriptSets(s.data(), s.size(), none.data(), none.size());
  ScriptCursor = std::strchr(ActiveSetBase, ';');
  ClearChoiceWindowTables();
  ChoiceWindowRoll[2] = ChoiceWindowRecord{100, 200, 300, 40, 0, 120, {}, 1, {}, 1};
  ChoiceMouseOwner[1].Areas[0] = {1, 0, 0, 50, 50, {}};
  // This area covers x 100 to 400 and y 200 to 240. The point 150, 210 lies in it and outside
  // owner 1's area, so window 2 is expected.
  ChoiceMouseOwner[2].Areas[3] = {1, 100, 200, 300, 40, {}};
  HoverChoiceWindowAreas(150, 210);
  EXPECT_EQ(ChoiceHoverLook.Shown, 1);
  EXPECT_EQ(ChoiceHoverLook.Window, 2);
  EXPECT_EQ(ChoiceHoverLook.SourceY, 120);
  HoverChoiceWindowAreas(700, 700);
  EXPECT_EQ(ChoiceHoverLook.Shown, 0);
  GameMode = kModeStory;
  ClickChoiceWindowAreas(150, 210);  // only in the custom choice mode
  EXPECT_EQ(GameMode, kModeStory);
  GameMode = kModeCustomSelect;
  // The click gives back this mode, which differs from the story mode used just before.
  PreviousGameMode = kModeReplay;
  ScriptRuns = 0;
  ClickChoiceWindowAreas(150, 210);
  EXPECT_EQ(GameMode, kModeReplay);
  EXPECT_EQ(ScriptRuns, 1);
  // Owner 2 leads to the second branch: "one" is already behind the cursor.
  EXPECT_NE(std::strstr(ScriptCursor, "two"), nullptr);
  EXPECT_EQ(std::strstr(ScriptCursor, "one"), nullptr);
}
