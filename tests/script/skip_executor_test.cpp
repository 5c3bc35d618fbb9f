// The fast-forward executor on small scripts: its reading, its table, its results and the
// bounds of a run.
#include <gtest/gtest.h>

#include <string>

#include "core/game_state.h"
#include "core/shell/main_loop.h"
#include "platform/window.h"
#include "scene/transition.h"
#include "script/command_table.h"
#include "script/executor.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/skip_command_table.h"
#include "script/skip_executor.h"
#include "state/message.h"
#include "state/settings.h"
#include "tests/engine_reset.h"
#include "tests/test_util.h"

namespace {
// Feeds short scripts to the fast-forward executor, mostly one statement per call, and checks the
// result code together with the variables, counters and modes it leaves. InstallStory puts the
// statements behind a fixed header, installs both sets, selects set 1 and jumps to script 0, from
// where ExecuteSkipCommand moves ScriptCursor on. Tests that run several scripts reset the engine
// before each and release the sets after it. One test looks only at the command tables, and the
// last one drives whole logic turns with Ctrl held.
void InstallStory(const std::string& body) {
  const std::string system = "00000000ffffffff";
  const std::string adv = "0000000000000000" "00000000ffffffff" + body;
  // The order matters: a set has to be installed before it is selected, and the jump works on the
  // selected set.
  InstallScriptSets(system.data(), system.size(), adv.data(), adv.size());
  SelectScriptSet(1);
  JumpToScript(0);
}

// The engine is reset on both sides of a test. Several tests release their sets themselves, so the
// release in TearDown also runs when none are installed.
class ScrSkip : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineForTest();
    GameMode = kModeStory;
  }
  void TearDown() override {
    // Undone here as well, so a test that ends early does not leave the key or the focus override
    // to the next one.
    HoldCtrl(false);
    SetFocusOverride(-1);
    ReleaseScriptSets();
    ResetEngineForTest();
  }
};
}  // namespace

TEST(ScrSkipTable, EveryRowIsACommandOnceAndTheRestArePassedOver) {
  int known = 0;
  for (int i = 0; i < SkipCommandCount(); ++i) {
    const SkipCommandEntry& e = SkipCommandAt(i);
    const CommandEntry* c = FindCommand(e.keyword.data(), e.keyword.size());
    // Must be an ASSERT: the pointer is used for the index on the next line.
    ASSERT_NE(c, nullptr) << e.keyword;
    // The lookup by index has to lead back to this row's handler; the loop below also catches a
    // repeated keyword whose handler is the same.
    EXPECT_EQ(SkipHandlerAt(int(c - &CommandAt(0))), e.run) << e.keyword << " twice";
    for (int j = 0; j < i; ++j) EXPECT_NE(SkipCommandAt(j).keyword, e.keyword);
    ++known;
  }
  int with_handler = 0;
  for (int i = 0; i < kCommandCount; ++i) with_handler += SkipHandlerAt(i) != nullptr;
  // Equal counts mean that no listed row lacks a handler and that no command gets one from
  // elsewhere.
  EXPECT_EQ(with_handler, known);
  // The waits, timed effects and the commands that open things outside stay passed over.
  for (const char* name : {"SetWait", "SetEffect", "SetEffectSync", "WaitScreen", "Anime_Wait", "SetCVRandam",
                           "SetRandSE", "OpenFile", "SetURL", "OpenExplore", "ViewMode", "View", "ViewPrc",
                           "ReadScript", "Release", "WriteLogFile", "EraseButton", "LoadMovie", "StartMovie",
                           "MovieScript_Wait", "LoadJpegMovie"}) {
    const CommandEntry* c = FindCommand(name, std::char_traits<char>::length(name));
    // The name must be a real command. Without this check a misspelt name could not be told from a
    // command that is passed over.
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(SkipHandlerAt(int(c - &CommandAt(0))), nullptr) << name;
  }
}

TEST_F(ScrSkip, StatementsAreReadWithoutSignsAndWithQuotes) {
  InstallStory(
      "%SetLCount(1,5-100);%SetLCount(2,-7);%SetLCount(3\"ab\"9,4);%SetTitle(\"ab\",3,\"cd\");"
      "%SetLCount(4,1,2,3,4,5,6,7,8,9,10,11,12);");
  // Five statements, five calls. The results may differ, but none may be a stop point.
  for (int i = 0; i < 5; ++i) EXPECT_NE(ExecuteSkipCommand(), CommandStopPoint) << i;
  // The sign is skipped and the digits run on: 5-100 is read as 5100, and -7 as 7.
  EXPECT_EQ(LCountTable[1], 5100);
  EXPECT_EQ(LCountTable[2], 7);
  // The byte after a closing quote is passed over: the 9 is no digit of a0.
  EXPECT_EQ(LCountTable[3], 4);
  // The first of the two texts is the title; the number between them does not shift the text
  // slots.
  EXPECT_STREQ(SaveTitle, "ab");
  // Integers beyond the ten slots are dropped; the statement is read whole.
  EXPECT_EQ(LCountTable[4], 1);
  EXPECT_EQ(StatementCount, 5);
  EXPECT_EQ(ExecuteSkipCommand(), CommandStopPoint) << "the end of the set";
  // Reaching the end is not a statement, so the count stays at 5.
  EXPECT_EQ(StatementCount, 5);
}

TEST_F(ScrSkip, UnknownNamesCountAndNoModeGuards) {
  InstallStory("%NoSuch(1);%SetCount(1,3);%SetWait(5000,1);%SetCount(2,4);");
  GameMode = kModeSaveMenu;
  // An unknown name gives CommandHalt and is still counted as a statement.
  EXPECT_EQ(ExecuteSkipCommand(), CommandHalt);
  EXPECT_EQ(StatementCount, 1);
  EXPECT_EQ(ExecuteSkipCommand(), CommandDone);
  EXPECT_EQ(CountTable[1], 3) << "run in the save screen's mode";
  // A wait passed over: nothing stops, the mode stays.
  EXPECT_EQ(ExecuteSkipCommand(), CommandHalt);
  // The wait is read and counted, but it changes neither the mode nor ScriptRuns.
  EXPECT_EQ(GameMode, kModeSaveMenu);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(ExecuteSkipCommand(), CommandDone);
  EXPECT_EQ(CountTable[2], 4);
  EXPECT_EQ(StatementCount, 4);
}

TEST_F(ScrSkip, DamagedStatementsEndWithinTheSet) {
  const char* const cases[] = {
      "%SetCount(1,2",                // cut off by the set's end
      "%SetTitle(\"never closed);",   // a quote without its end
      "%SetCount(",                   // a name and nothing else
      "%",                            // a lone sign
  };
  for (const char* body : cases) {
    ResetEngineForTest();
    InstallStory(body);
    int calls = 0;
    // The cap of 10 calls turns a reader that no longer moves forward into a failure instead of a
    // hang.
    while (ExecuteSkipCommand() != CommandStopPoint && ++calls < 10) {
    }
    EXPECT_LT(calls, 10) << body;
    // The cursor must stand exactly at the end, neither short of it nor past it, and a further
    // call there must stop again.
    EXPECT_EQ(ScriptCursor, ActiveSetEnd) << body;
    EXPECT_EQ(ExecuteSkipCommand(), CommandStopPoint) << body;
    ReleaseScriptSets();
  }
}

TEST_F(ScrSkip, NamesAndTextsBeyondTheirSlotAreCut) {
  const std::string longer(400, 'x');
  // The first name begins with a real keyword. Cutting it to its slot must not leave SetCount, or
  // CountTable[1] would become 7.
  InstallStory("%SetCount" + std::string(300, 'Q') + "(1,7);%SetTitle(\"" + longer + "\");%SetCount(1,9);");
  EXPECT_EQ(ExecuteSkipCommand(), CommandHalt) << "a long name is no keyword";
  EXPECT_EQ(CountTable[1], 0);
  EXPECT_NE(ExecuteSkipCommand(), CommandStopPoint);
  // Of the 400 characters 47 are kept.
  EXPECT_EQ(std::string(SaveTitle), std::string(47, 'x'));
  EXPECT_EQ(ExecuteSkipCommand(), CommandDone);
  EXPECT_EQ(CountTable[1], 9) << "the long statement was read whole";
}

TEST_F(ScrSkip, ResultsOfTheFlowAndModeCommands) {
  // runs_after is the expected ScriptRuns. It is separate from the result because a stop point
  // ends the run of statements without always halting the script.
  struct Case {
    const char* script;
    int result;
    uint8_t runs_after;
    int32_t mode_after;
  };
  // All four SetMode cases stop the run, but only mode 2 also clears ScriptRuns.
  const Case cases[] = {
      // A page end of no clicks keeps the script running, and still stops the run.
      {"%MoveAll(0);", CommandStopPoint, 1, kModeStory},
      {"%MoveAll(2);", CommandStopPoint, 0, kModeStory},
      {"%SetMode(1);", CommandStopPoint, 1, kModeReplay},
      {"%SetMode(22);", CommandStopPoint, 1, kModeStoryClick},
      {"%SetMode(53);", CommandStopPoint, 1, kModeMovie},
      {"%SetMode(2);", CommandStopPoint, 0, 2},
      // Outside a called block CP_End does nothing but stops.
      {"%CP_End();", CommandStopPoint, 1, kModeStory},
      {"%StopMovie();", CommandDone, 1, kModeStory},
      {"%StopMovieEx();", CommandDone, 1, kModeStory},
      {"%SkipScript(1);%X();", CommandDone, 1, kModeStory},
  };
  for (const Case& c : cases) {
    ResetEngineForTest();
    // Set after the reset, so that the cases expecting kModeStory start from it.
    GameMode = kModeStory;
    InstallStory(c.script);
    EXPECT_EQ(ExecuteSkipCommand(), c.result) << c.script;
    EXPECT_EQ(ScriptRuns, c.runs_after) << c.script;
    EXPECT_EQ(GameMode, c.mode_after) << c.script;
    ReleaseScriptSets();
  }
}

TEST_F(ScrSkip, MoveAllShowsTheIconWithoutAutoDelay) {
  InstallStory("%MoveAll(1);");
  AutoFlag = 1;
  EXPECT_EQ(ExecuteSkipCommand(), CommandStopPoint);
  EXPECT_EQ(ClickWaitCount, 1);
  // The page end switches auto mode off, although it was on when the statement ran.
  EXPECT_EQ(AutoFlag, 0);
  // The click icon uses the hover highlight's record, with its source row at 24.
  EXPECT_EQ(Rec(kRecHoverHighlight).State, 1);
  EXPECT_EQ(Rec(kRecHoverHighlight).SourceY, 24);
}

TEST_F(ScrSkip, GameEndStopsOnlyWhenItEndsOrAsks) {
  InstallStory("%Game_END(1);%Game_END(1);");
  EXPECT_EQ(ExecuteSkipCommand(), CommandStopPoint);
  EXPECT_NE(QuitRequested, 0);
  // Already quitting: nothing more.
  EXPECT_EQ(ExecuteSkipCommand(), CommandDone);
}

TEST_F(ScrSkip, JumpsAndBranchesAreTakenAsInNormalPlay) {
  // SetScriptPos(1) jumps behind the first SetScriptPos of the script.
  InstallStory("%SetCount(1,1);%SetScriptPos(1);%SetCount(2,1);%SetScriptPos(0);");
  // The jump in the second call is itself the first SetScriptPos, so it lands right behind itself
  // and the third call runs SetCount(2,1). A jump to the start would leave CountTable[2] at 0.
  EXPECT_EQ(ExecuteSkipCommand(), CommandDone);
  EXPECT_EQ(ExecuteSkipCommand(), CommandDone);
  EXPECT_EQ(ExecuteSkipCommand(), CommandDone);
  EXPECT_EQ(CountTable[2], 1);
  ReleaseScriptSets();
  // The two blocks between the # signs are alternatives: flag 1 runs the first and sets count 1,
  // flag 0 runs the second and sets count 2.
  for (int mode_flag : {0, 1}) {
    ResetEngineForTest();
    ModeFlag = uint8_t(mode_flag);
    InstallStory("%GetModeFlag();#%SetCount(1,1);#%SetCount(2,1);");
    EXPECT_EQ(ExecuteSkipCommand(), CommandDone);
    EXPECT_EQ(ExecuteSkipCommand(), CommandDone);
    EXPECT_EQ(CountTable[1], mode_flag) << mode_flag;
    EXPECT_EQ(CountTable[2], 1 - mode_flag) << mode_flag;
    ReleaseScriptSets();
  }
}

TEST_F(ScrSkip, SoundFieldsOfThePageWithoutPlaying) {
  InstallStory("%SetCV(12,3,4);%SetSE(7,0);");
  MessageHistory[0].SoundEffect = 5;
  EXPECT_EQ(ExecuteSkipCommand(), CommandDone);
  EXPECT_EQ(MessageHistory[0].VoiceNumber, 12);
  EXPECT_EQ(MessageHistory[0].VoiceChannel, 3);
  EXPECT_EQ(MessageHistory[0].VoiceArgument, 4);
  EXPECT_EQ(ExecuteSkipCommand(), CommandDone);
  // SetSE(7,0) does not store the 7. It clears the field, which is why 5 was planted before.
  EXPECT_EQ(MessageHistory[0].SoundEffect, 0);
  EXPECT_EQ(MessageHistory[0].EffectRotation, 0);
}

TEST_F(ScrSkip, ARunEndsAtItsStatementBound) {
  struct Case {
    const char* script;
    const char* why;
  };
  const Case cases[] = {
      {"%SetCount(1,1);%SetScriptPos(0);", "a loop without a stop point"},
      {"%SetCharaEx(2147483647);%AddCount(2,1);%SetScriptPos(0);", "a huge SetCharaEx over a loop"},
  };
  for (const Case& c : cases) {
    ResetEngineForTest();
    GameMode = kModeStory;
    InstallStory(c.script);
    SetFocusOverride(1);
    HoldCtrl(true);
    // Entry 0 is the mark of script 0, message 0. Read message, held Ctrl and focus together let
    // the turn fast-forward.
    ReadMarkTable[0] = 1;
    RunLogicTurn();
    EXPECT_EQ(QuitRequested, 0) << c.why;
    // One turn may run at most kFastForwardStatements statements and has to leave the cursor
    // inside the set.
    EXPECT_LE(StatementCount, kFastForwardStatements) << c.why;
    EXPECT_TRUE(ScriptCursor < ActiveSetEnd) << c.why;
    // The next turn runs on from where this one stopped.
    RunLogicTurn();
    // For the second turn the check is that it returns at all; the key is then let go before the
    // next case resets the engine.
    HoldCtrl(false);
    ReleaseScriptSets();
  }
}
