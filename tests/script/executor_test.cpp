/*
 * Checks the keyword lookup and the step that reads and runs one script statement. The statement
 * tests install a short text with InstallSystemScript, call ExecuteScriptCommand or StepScript,
 * and then read the globals the executor works on: ScriptCursor for the place in the text,
 * StatementCount for the statements passed and ScriptRuns for whether the script goes on. These
 * globals outlive a test, so the fixture resets the engine on both sides of each one. Made-up
 * names such as %A stand for statements without an effect of their own, which leaves the stepping
 * itself to be observed.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/game_state.h"
#include "core/shell/main_loop.h"
#include "platform/failure_log.h"
#include "platform/window.h"
#include "script/command_table.h"
#include "script/executor.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "tests/engine_reset.h"
#include "tests/test_util.h"

namespace {
// The system set gets two 16-character header entries in front of the body. The adv set consists
// of the second kind of entry alone and has no text, so what runs can come from the body only.
void InstallSystemScript(const std::string& body) {
  const std::string system = "0000000000000000" "00000000ffffffff" + body;
  const std::string adv = "00000000ffffffff";
  InstallScriptSets(system.data(), system.size(), adv.data(), adv.size());
}

class ScrExecutor : public ::testing::Test {
 protected:
  void SetUp() override { ResetEngineForTest(); }
  void TearDown() override {
    ReleaseScriptSets();
    ResetEngineForTest();
  }
};
}  // namespace

// The lookup must return the very table entry, not an equal one, hence the comparison of
// addresses.
TEST(ScrCommands, EveryKeywordIsFoundWholeAndCaseSensitive) {
  for (int i = 0; i < kCommandCount; ++i) {
    const CommandEntry& e = CommandAt(i);
    EXPECT_EQ(FindCommand(e.keyword.data(), e.keyword.size()), &e) << e.keyword;
  }
  EXPECT_EQ(CommandAt(0).keyword, "SetBackGround");
  EXPECT_EQ(CommandAt(kCommandCount - 1).keyword, "Game_END");
  // The lengths 28 and 26 are the full names. One name is the beginning of the other, so a lookup
  // that settled for a matching beginning would confuse the two.
  const CommandEntry* longest = FindCommand("SetBackGroundFromTempMovieEx", 28);
  const CommandEntry* shorter = FindCommand("SetBackGroundFromTempMovie", 26);
  ASSERT_NE(longest, nullptr);
  ASSERT_NE(shorter, nullptr);
  EXPECT_NE(longest, shorter);
  // Near misses: wrong case, one letter short, one letter too many, and the empty name. CP_Start
  // and SetAddLoadPos are accepted in scripts, as the marker test below shows, but have no entry
  // in this table.
  for (const char* name :
       {"setbackground", "SetBackGroun", "SetBackGroundX", "CP_Start", "SetAddLoadPos", "", "SetSelect+"})
    EXPECT_EQ(FindCommand(name, std::char_traits<char>::length(name)), nullptr) << name;
}

TEST_F(ScrExecutor, EveryStatementCountsKnownOrNot) {
  InstallSystemScript("%NoSuchCommand(1,2);\r\n; text %Unknown(3);%Foo;%Bar(\"x\");");
  EXPECT_EQ(ExecuteScriptCommand(), CommandHalt);
  EXPECT_EQ(StatementCount, 1);
  // The cursor rests on a semicolon and not behind it, so the next call has to search onward for
  // its '%' and passes over the line break and the loose text.
  EXPECT_EQ(*ScriptCursor, ';');
  EXPECT_EQ(ExecuteScriptCommand(), CommandHalt);
  EXPECT_EQ(StatementCount, 2);
  // A name without '(' runs on to the next '(' and is one unknown statement.
  ExecuteScriptCommand();
  EXPECT_EQ(StatementCount, 3);
  // The third statement took in both %Foo and %Bar, and the cursor stands on the last semicolon,
  // which is the last byte of the set.
  EXPECT_EQ(ScriptCursor + 1, ActiveSetEnd);
  // At the end of the set nothing is read and the script keeps its state.
  ScriptRuns = 1;
  EXPECT_EQ(ExecuteScriptCommand(), CommandHalt);
  EXPECT_EQ(StatementCount, 3);
  EXPECT_EQ(ScriptCursor, ActiveSetEnd);
  EXPECT_EQ(ScriptRuns, 1);
  // The same with a stopped script: reaching the end neither stops a running script nor starts a
  // stopped one.
  ScriptRuns = 0;
  ExecuteScriptCommand();
  EXPECT_EQ(ScriptRuns, 0);
}

TEST_F(ScrExecutor, MarkerStatementsPassInSilenceAndOtherNamesAreReported) {
  // Each name stands once with 32 readable bytes after it and once at the set's very end.
  struct Case {
    const char* statement;
    bool reported;
  };
  const Case cases[] = {
      {"%CP_Start(1);", false},   {"%SetAddLoadPos();", false}, {"%MovieScript_EndPlay();", false},
      {"%ViewDec(2);", false},    {"%EndSkip();", false},       {"%CP_Star(1);", true},
      {"%CP_StartX(1);", true},   {"%cp_start(1);", true},      {"%EndSkipEndSkipEndSkipEndSkipX();", true},
  };
  int32_t place = 910000;  // statements counted from here are reported afresh
  for (const Case& c : cases) {
    // The padded form leaves room for comparing more bytes than the name has; the bare form ends
    // with the statement, so the same name must be recognised without bytes behind it.
    for (const std::string& padding : {std::string(40, ' '), std::string()}) {
      InstallSystemScript(c.statement + padding);
      StatementCount = place;
      ClearLastFailure();
      EXPECT_EQ(ExecuteScriptCommand(), 0) << c.statement;
      EXPECT_EQ(StatementCount, place + 1) << c.statement;
      if (c.reported) {
        std::string name(c.statement + 1);
        // The expected name is what stands between '%' and '(': "%CP_Star(1);" gives CP_Star.
        name = name.substr(0, name.find('('));
        EXPECT_NE(LastFailure().find("\"" + name + "\" is no command"), std::string::npos)
            << c.statement << padding.size();
      } else {
        EXPECT_EQ(LastFailure(), "") << c.statement << padding.size();
      }
      // Nine cases with two paddings make 18 runs, starting at 910000, 910010 and so on up to
      // 910170, so no two of them share a statement count.
      place += 10;
    }
  }
}

// In modes 50 to 52 the call returns before it touches the cursor or the count, so the same
// statement is still there when the screen closes. 53 is the first value above that range, and
// there %A runs.
TEST_F(ScrExecutor, NothingRunsWhileTheOptionSaveOrLoadScreenIsOpen) {
  InstallSystemScript("%A();%B();");
  for (int mode : {50, 51, 52}) {
    GameMode = mode;
    const char* before = ScriptCursor;
    EXPECT_EQ(ExecuteScriptCommand(), CommandHalt) << mode;
    EXPECT_EQ(ScriptCursor, before) << mode;
    EXPECT_EQ(StatementCount, 0) << mode;
  }
  GameMode = 53;
  ExecuteScriptCommand();
  EXPECT_EQ(StatementCount, 1);
}

TEST_F(ScrExecutor, WithoutLoadedSetsNothingIsRead) {
  // SetUp has already reset the engine; the release makes certain that no set is installed.
  // TearDown then releases a second time, which must be harmless.
  ReleaseScriptSets();
  EXPECT_EQ(ExecuteScriptCommand(), CommandHalt);
  EXPECT_EQ(StatementCount, 0);
}

// Three statements are installed and two are used up, so the count of 2 after the last step comes
// from the wait and not from the end of the text.
TEST_F(ScrExecutor, StepScriptRunsOneStatementATurn) {
  InstallSystemScript("%A();%B();%C();");
  GameMode = 0;
  StepScript();
  EXPECT_EQ(StatementCount, 1);
  // A halting statement stops a skipping run too.
  SkipFlag = 1;
  StepScript();
  EXPECT_EQ(StatementCount, 2);
  // A waiting script does not step.
  ScriptRuns = 0;
  StepScript();
  EXPECT_EQ(StatementCount, 2);
}

// Waiting for a transition takes two globals together: CurrentTransition names the one waited for,
// and ScriptRuns at 0 keeps StepScript from reading on.
TEST_F(ScrExecutor, TheWaitHelperStopsTheScript) {
  BeginTransitionWait(5);
  EXPECT_EQ(CurrentTransition, 5);
  EXPECT_EQ(ScriptRuns, 0);
  CurrentTransition = 0;
}

// Either the skip flag or Ctrl makes the tests hold, but Ctrl counts only with the window in
// front, while the flag counts without the focus too. SkipForbidden overrules both, as the last
// row shows with everything switched on.
TEST_F(ScrExecutor, SkipTests) {
  struct Case {
    bool skip_flag, ctrl, in_front, forbidden;
    bool skip_test, key_test;
  };
  // Ctrl counts as released while the game window lacks the focus: the key test equals the skip test.
  const Case cases[] = {
      {false, false, true, false, false, false}, {true, false, false, false, true, true},
      {false, true, true, false, true, true},    {false, true, false, false, false, false},
      {true, true, true, true, false, false},
  };
  for (const auto& c : cases) {
    SkipFlag = c.skip_flag ? 1 : 0;
    SkipForbidden = c.forbidden ? 1 : 0;
    SetFocusOverride(c.in_front ? 1 : 0);
    // Clears the Ctrl key held by the row before, which would otherwise leak into this one.
    ResetKeyState();
    if (c.ctrl) HoldCtrl(true);
    EXPECT_EQ(SkipTestHoldsUnlessForbidden(), c.skip_test);
    EXPECT_EQ(KeyTestHoldsUnlessForbidden(), c.key_test);
    // The plain tests are compared only in rows without the ban; what they return under it is left
    // open here.
    if (!c.forbidden) {
      EXPECT_EQ(SkipTestHolds(), c.skip_test);
      EXPECT_EQ(KeyTestHolds(), c.key_test);
    }
  }
  ResetKeyState();
  // -1 ends the override, so later tests do not inherit a pretended focus.
  SetFocusOverride(-1);
  SkipForbidden = 0;
}
