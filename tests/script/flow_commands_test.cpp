#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/settings.h"
#include "platform/window.h"
#include "scene/message_text.h"
#include "scene/transition.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/flow_commands.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/variables.h"
#include "tests/engine_reset.h"
#include "tests/test_util.h"

namespace {

class ScrFlow : public ::testing::Test {
 protected:
  void Install(const std::vector<std::string>& system, const std::vector<std::string>& story = {""}) {
    std::string s = UnmaskedTextArchive(system), a = UnmaskedTextArchive(story);
    InstallScriptSets(s.data(), s.size(), a.data(), a.size());
  }
  // Runs statements until one sets counter 1 (a marker), at most n.
  int RunToMarker(int n = 50) {
    CountTable[1] = 0;
    for (int i = 0; i < n && CountTable[1] == 0; ++i) ExecuteScriptCommand();
    return CountTable[1];
  }
  // The story, the window in front.
  void SetUp() override {
    ResetEngineForTest();
    GameMode = kModeStory;
    SetFocusOverride(1);
  }
  void TearDown() override {
    ReleaseScriptSets();
    SetFocusOverride(-1);
    ResetEngineForTest();
  }
};

ScriptArgs Args(std::initializer_list<int32_t> ints, const char* text = "") {
  ScriptArgs a{};
  int i = 0;
  for (int32_t v : ints) a.a[i++] = v;
  std::strncpy(a.s[0], text, kScriptTextSize - 1);
  return a;
}
}  // namespace

TEST_F(ScrFlow, TestsBranchBehindTheirMarks) {
  Install({"%GetFlag(12); %SetCount(1,9); # %SetCount(1,1); %SkipScript(1); # %SetCount(1,2);"});
  EXPECT_EQ(RunToMarker(), 2) << "false: behind the second #";
  FlagTable[12] = 1;
  Install({"%GetFlag(12); %SetCount(1,9); # %SetCount(1,1); %SkipScript(1); # %SetCount(1,2);"});
  EXPECT_EQ(RunToMarker(), 1) << "true: behind the first #, never the statements before it";
  EXPECT_EQ(RunToMarker(), 0) << "SkipScript passes over the false segment";
}

TEST_F(ScrFlow, SetScriptPosAndSkipScriptPositions) {
  // Marks (SetScriptPos statements) at statements 3 and 7.
  const std::string script =
      "%SetCount(2,1);%SetCount(2,2);%SetScriptPos(9);%SetCount(2,4);%SetCount(2,5);"
      "%SetCount(2,6);%SetScriptPos(9);%SetCount(1,8);%SetCount(1,9);";
  Install({script});
  EXPECT_EQ(Cmd_SetScriptPos(Args({2})), CommandDone);
  EXPECT_EQ(StatementCount, 7);
  EXPECT_EQ(RunToMarker(1), 8);
  EXPECT_EQ(StatementCount, 8);
  Cmd_SetScriptPos(Args({0}));
  EXPECT_EQ(StatementCount, 0);
  ExecuteScriptCommand();
  EXPECT_EQ(CountTable[2], 1) << "restarted at the first statement";
  Cmd_SetScriptPos(Args({5}));  // no such mark: the scan ends at the set's end
  EXPECT_EQ(ExecuteScriptCommand(), CommandHalt);

  Install({"%SetCount(2,1);%SetCount(2,2);%SetCount(2,3);%SetCount(2,4);%SkipScript(2);%SetCount(2,6);"
           "%SetCount(2,7);%SetCount(1,8);"});
  StatementCount = 0;
  for (int i = 0; i < 5; ++i) ExecuteScriptCommand();
  EXPECT_EQ(StatementCount, 7);
  EXPECT_EQ(RunToMarker(1), 8);
  EXPECT_EQ(CountTable[2], 4);
}

TEST_F(ScrFlow, CallScriptAndCpEndReturnToTheCaller) {
  Install({"%CallScript(0,3);%SetCount(1,5);"}, {"%CP_Start(1);%SetCount(1,1);%CP_Start(3);%SetCount(1,3);%CP_End();"});
  GameMode = 1;
  ExecuteScriptCommand();
  EXPECT_EQ(CallFrame.CallActive, 1);
  EXPECT_EQ(IsAdvScriptSet(), 1);
  EXPECT_EQ(StatementCount, 0);
  EXPECT_EQ(RunToMarker(), 3) << "the checkpoint's block runs";
  ExecuteScriptCommand();  // CP_End
  EXPECT_EQ(IsAdvScriptSet(), 0);
  EXPECT_EQ(CallFrame.CallActive, 0);
  EXPECT_EQ(StatementCount, 1);
  EXPECT_EQ(RunToMarker(1), 5) << "the statement after CallScript";

  // A call from the story returns to the story.
  Install({""}, {"%CallScript(0,3);%SetCount(1,5);%CP_Start(3);%CP_End();"});
  SelectScriptSet(1);
  JumpToScript(0);
  ExecuteScriptCommand();
  ExecuteScriptCommand();
  EXPECT_EQ(RunToMarker(3), 5);
  EXPECT_EQ(IsAdvScriptSet(), 1);

  // CP_End outside the replay mode does nothing.
  GameMode = 0;
  CallFrame.CallActive = 1;
  EXPECT_EQ(Cmd_CP_End(Args({})), CommandHalt);
  EXPECT_EQ(CallFrame.CallActive, 1);
}

TEST_F(ScrFlow, MoveAllResultsByModeSkipAndReadState) {
  struct Case {
    const char* name;
    int32_t mode;
    bool skip, read, read_only;
    int want;
  } cases[] = {
      {"story, not skipping", 0, false, false, true, CommandPageEnd},
      {"story, skipping, unread, read-only skip", 0, true, false, true, CommandLeaveSkip},
      {"story, skipping, read", 0, true, true, true, CommandPageEnd},
      {"story, skipping, unread, skip all", 0, true, false, false, CommandPageEnd},
      {"replay, skipping", 1, true, false, true, CommandPageEnd},
      {"menu mode, skipping", 8, true, false, true, CommandHalt},
  };
  for (const Case& c : cases) {
    GameMode = c.mode;
    SkipFlag = c.skip;
    SkipReadOnly = c.read_only;
    ReadMarkTable[0] = c.read;
    EXPECT_EQ(Cmd_MoveAll(Args({1})), c.want) << c.name;
    EXPECT_EQ(ScriptRuns, 0) << c.name;
    EXPECT_EQ(ClickWaitCount, 1) << c.name;
  }
  GameMode = 0;
  SkipFlag = 0;
  ScriptRuns = 1;
  Cmd_MoveAll(Args({0}));
  EXPECT_EQ(ScriptRuns, 1) << "MoveAll(0) does not stop the script";
  EXPECT_EQ(TransitionTable[7].State, 1) << "but shows the page-wait icon";
  Cmd_MoveAll(Args({1, 1}));
  EXPECT_EQ(PageEndFlags & 1, 1);
}

TEST_F(ScrFlow, AutoDelayTable) {
  struct Case {
    int32_t n, speed, want;
  } cases[] = {{22, 1, 1600}, {23, 1, 1675}, {40, 0, 1250}, {10, 0, 800}, {22, 2, 2400}, {30, 2, 3400}};
  for (const Case& c : cases) EXPECT_EQ(AutoDelayFor(c.n, c.speed), c.want) << c.n << " at " << c.speed;
  // A voice that plays leaves the delay to the voice when auto mode waits for it.
  AutoWaitVoice = 1;
  AutoSpeed = 1;
  TransitionTable[6].SourceY = 30;
  MessageHistory[0].VoiceNumber = 5;
  MessageHistory[0].VoiceChannel = 2;
  SoundSettings.VoiceOn[2] = 1;
  Cmd_MoveAll(Args({1}));
  EXPECT_EQ(AutoDelay, 0);
  SoundSettings.VoiceOn[2] = 0;
  Cmd_MoveAll(Args({1}));
  EXPECT_EQ(AutoDelay, 75 * 30 - 50);
  MessageHistory[0].VoiceNumber = 0;
}

TEST_F(ScrFlow, MoveAllBKeepsTheRealCountAside) {
  StatementCount = 10;
  Cmd_MoveAllB(Args({1, 3}));
  EXPECT_EQ(StatementCount, 8);
  EXPECT_EQ(PendingStatementCount, 10);
  EXPECT_EQ(TransitionTable[7].SourceY, 24);
}

TEST_F(ScrFlow, SmallCommands) {
  Cmd_SetTitle(Args({}, "a title that is certainly longer than the forty-seven bytes it may hold"));
  EXPECT_EQ(std::strlen(SaveTitle), 47u);
  Cmd_System_Skip(Args({0}));
  EXPECT_EQ(SkipForbidden, 1);
  Cmd_System_Skip(Args({1}));
  EXPECT_EQ(SkipForbidden, 0);
  Cmd_System_Lock(Args({}));
  EXPECT_EQ(SystemLocked, 1);
  Cmd_System_UnLock(Args({}));
  EXPECT_EQ(SystemLocked, 0);
  Cmd_SetFileState(Args({7, 0, 9, 0}));
  EXPECT_EQ(TransitionTable[1].Id, 7);
  EXPECT_EQ(TransitionTable[40].Id, 0);
  EXPECT_EQ(TransitionTable[41].Id, 9);
  GameMode = 0;
  MessageIndex = 3;
  ScriptNumber = 2;
  Install({""}, {"", "", "", "%SetCount(1,1);"});
  SelectScriptSet(1);
  Cmd_LoadScript(Args({3}));
  EXPECT_EQ(ReadMarkTable[2 * 1024 + 3], 1) << "the message left is marked read";
  EXPECT_EQ(ScriptNumber, 3);
  EXPECT_EQ(RunToMarker(1), 1);
  Cmd_Game_END(Args({1}));
  EXPECT_NE(AtomicLoad(QuitRequested), 0);
}
