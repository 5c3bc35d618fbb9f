/*
 * Tests the commands that steer a script: branches, jumps, calls, page waits, nested reading and
 * quitting. Some tests install script text and run it with ExecuteScriptCommand, others call a
 * Cmd_ function directly with values from Args; both ways change the same globals, which the tests
 * then read. Scripts leave their trace with SetCount, whose values land in CountTable, and counter
 * 1 serves as the marker that RunToMarker waits for. The fixture starts in the story mode with the
 * window in front, and tests that need the replay mode set it themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "core/game_state.h"
#include "core/scene_lock.h"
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
#include "state/input_state.h"
#include "state/movie.h"
#include "tests/engine_reset.h"
#include "tests/test_util.h"

namespace {

class ScrFlow : public ::testing::Test {
 protected:
  // Each string becomes one script of its set, numbered from 0. Without a story argument the story
  // set holds a single empty script.
  void Install(const std::vector<std::string>& system, const std::vector<std::string>& story = {""}) {
    std::string s = UnmaskedTextArchive(system), a = UnmaskedTextArchive(story);
    InstallScriptSets(s.data(), s.size(), a.data(), a.size());
  }
  // Runs statements until one sets counter 1 (a marker), at most n.
  int RunToMarker(int n = 50) {
    // Cleared first, so a marker from an earlier run is not taken for a new one. A result of 0
    // therefore means that no marker came within n statements, and RunToMarker(1) proves that the
    // very next statement is the marker.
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

// The braces zero the whole structure, so numbers not given are 0 and a text cut at
// kScriptTextSize - 1 bytes still ends in a zero byte.
ScriptArgs Args(std::initializer_list<int32_t> ints, const char* text = "") {
  ScriptArgs a{};
  int i = 0;
  for (int32_t v : ints) a.a[i++] = v;
  std::strncpy(a.s[0], text, kScriptTextSize - 1);
  return a;
}
}  // namespace

// GetFlag picks a segment: with flag 12 clear the script goes on behind the second '#', with it
// set behind the first. The statement SetCount(1,9) directly after the test must run in neither
// case, so a 9 would show that the jump was missed.
TEST_F(ScrFlow, TestsBranchBehindTheirMarks) {
  Install({"%GetFlag(12); %SetCount(1,9); # %SetCount(1,1); %SkipScript(1); # %SetCount(1,2);"});
  EXPECT_EQ(RunToMarker(), 2) << "false: behind the second #";
  FlagTable[12] = 1;
  Install({"%GetFlag(12); %SetCount(1,9); # %SetCount(1,1); %SkipScript(1); # %SetCount(1,2);"});
  EXPECT_EQ(RunToMarker(), 1) << "true: behind the first #, never the statements before it";
  EXPECT_EQ(RunToMarker(), 0) << "SkipScript passes over the false segment";
}

// SetScriptPos is both the jump and the mark it jumps to: argument 2 means behind the second such
// statement, 0 the start of the script. StatementCount has to follow the jump, or the number would
// no longer match the place in the text.
TEST_F(ScrFlow, SetScriptPosAndSkipScriptPositions) {
  // Marks (SetScriptPos statements) at statements 3 and 7.
  const std::string script =
      "%SetCount(2,1);%SetCount(2,2);%SetScriptPos(9);%SetCount(2,4);%SetCount(2,5);"
      "%SetCount(2,6);%SetScriptPos(9);%SetCount(1,8);%SetCount(1,9);";
  Install({script});
  EXPECT_EQ(Cmd_SetScriptPos(Args({2})), CommandDone);
  EXPECT_EQ(StatementCount, 7);
  // The mark is statement 7, so the next one is statement 8, whose marker value is 8 as well.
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
  // The count starts from 0 here, whatever the jumps above left in it.
  StatementCount = 0;
  for (int i = 0; i < 5; ++i) ExecuteScriptCommand();
  // SkipScript(2) is statement 5; the two statements it passes over are counted too, which gives 5
  // + 2 = 7. Counter 2 stays at 4 because statements 6 and 7 never ran.
  EXPECT_EQ(StatementCount, 7);
  EXPECT_EQ(RunToMarker(1), 8);
  EXPECT_EQ(CountTable[2], 4);
}

// CallScript(0,3) goes to story script 0, behind CP_Start(3). CP_End uses the call frame to go
// back to the caller's set and place.
TEST_F(ScrFlow, CallScriptAndCpEndReturnToTheCaller) {
  Install({"%CallScript(0,3);%SetCount(1,5);"}, {"%CP_Start(1);%SetCount(1,1);%CP_Start(3);%SetCount(1,3);%CP_End();"});
  GameMode = 1;
  ExecuteScriptCommand();
  EXPECT_EQ(CallFrame.CallActive, 1);
  EXPECT_EQ(IsAdvScriptSet(), 1);
  // The count starts again at the checkpoint, so the statements in front of it are not included.
  EXPECT_EQ(StatementCount, 0);
  EXPECT_EQ(RunToMarker(), 3) << "the checkpoint's block runs";
  ExecuteScriptCommand();  // CP_End
  EXPECT_EQ(IsAdvScriptSet(), 0);
  EXPECT_EQ(CallFrame.CallActive, 0);
  // Back to the caller's own count: CallScript was its first statement.
  EXPECT_EQ(StatementCount, 1);
  EXPECT_EQ(RunToMarker(1), 5) << "the statement after CallScript";

  // A call from the story returns to the story.
  Install({""}, {"%CallScript(0,3);%SetCount(1,5);%CP_Start(3);%CP_End();"});
  // An empty system script leaves nothing to run there, so the story set has to be chosen before
  // its script 0 is entered.
  SelectScriptSet(1);
  JumpToScript(0);
  ExecuteScriptCommand();
  ExecuteScriptCommand();
  EXPECT_EQ(RunToMarker(3), 5);
  EXPECT_EQ(IsAdvScriptSet(), 1);

  // CP_End outside the replay mode does nothing.
  GameMode = 0;
  // A pending call is faked by hand, so that the refusal comes from the mode and not from an empty
  // call frame.
  CallFrame.CallActive = 1;
  EXPECT_EQ(Cmd_CP_End(Args({})), CommandHalt);
  EXPECT_EQ(CallFrame.CallActive, 1);
}

// A page end stops the script and asks for one click in every row; only the result code differs.
// Leaving the skip takes all of these together: story mode, skipping, an unread message and
// skipping limited to read text. In the replay row the unread message does not matter.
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
    // Entry 0 belongs to script 0, message 0, the place the reset leaves; the index is the script
    // number times 1024 plus the message.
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
  // The second argument sets bit 0 of PageEndFlags.
  Cmd_MoveAll(Args({1, 1}));
  EXPECT_EQ(PageEndFlags & 1, 1);
}

// At speed 1 the rows follow 75 x n - 50: 22 gives 1600 and 23 gives 1675. The rows at speeds 0
// and 2 follow other scales.
TEST_F(ScrFlow, AutoDelayTable) {
  struct Case {
    int32_t n, speed, want;
  } cases[] = {{22, 1, 1600}, {23, 1, 1675}, {40, 0, 1250}, {10, 0, 800}, {22, 2, 2400}, {30, 2, 3400}};
  for (const Case& c : cases) EXPECT_EQ(AutoDelayFor(c.n, c.speed), c.want) << c.n << " at " << c.speed;
  // A voice that plays leaves the delay to the voice when auto mode waits for it.
  AutoWaitVoice = 1;
  AutoSpeed = 1;
  // MoveAll takes its n from this field, so 30 leads to the 2200 expected below.
  TransitionTable[6].SourceY = 30;
  // The voice counts as playing only when the message has a voice number and its channel is
  // switched on. Switching channel 2 off brings the text delay back although the number 5 is still
  // there.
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

// StatementCount is lowered from 10 to 8 for arguments 1 and 3, while PendingStatementCount keeps
// the 10 that the script has really reached.
TEST_F(ScrFlow, MoveAllBKeepsTheRealCountAside) {
  StatementCount = 10;
  Cmd_MoveAllB(Args({1, 3}));
  EXPECT_EQ(StatementCount, 8);
  EXPECT_EQ(PendingStatementCount, 10);
  EXPECT_EQ(TransitionTable[7].SourceY, 24);
}

TEST_F(ScrFlow, SmallCommands) {
  Cmd_SetTitle(Args({}, "a title that is certainly longer than the forty-seven bytes it may hold"));
  // 47 bytes of text leave room for the closing zero in the title's buffer.
  EXPECT_EQ(std::strlen(SaveTitle), 47u);
  // The argument means "allowed", the global "forbidden", so the values are opposite.
  Cmd_System_Skip(Args({0}));
  EXPECT_EQ(SkipForbidden, 1);
  Cmd_System_Skip(Args({1}));
  EXPECT_EQ(SkipForbidden, 0);
  Cmd_System_Lock(Args({}));
  EXPECT_EQ(SystemLocked, 1);
  Cmd_System_UnLock(Args({}));
  EXPECT_EQ(SystemLocked, 0);
  // The first number goes to record 1, the next ones to records 40 and 41 in order.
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
  // The mark goes to the old place, script 2 and message 3, so entry 2051; it has to be set before
  // ScriptNumber changes to 3.
  EXPECT_EQ(ReadMarkTable[2 * 1024 + 3], 1) << "the message left is marked read";
  EXPECT_EQ(ScriptNumber, 3);
  EXPECT_EQ(RunToMarker(1), 1);
  Cmd_Game_END(Args({1}));
  EXPECT_NE(AtomicLoad(QuitRequested), 0);
}

TEST_F(ScrFlow, ReadScriptRunsItsStatementsAndLeavesTheScriptRunning) {
  // The statements after it run within the one statement, a page wait among them too.
  Install({"%ReadScript(3);%SetCount(1,1);%MoveAll(1);%SetCount(2,1);%SetCount(3,1);"});
  EXPECT_EQ(ExecuteScriptCommand(), CommandDone);
  EXPECT_EQ(CountTable[1], 1);
  EXPECT_EQ(CountTable[2], 1);
  EXPECT_EQ(CountTable[3], 0);
  // ReadScript itself and the three statements it ran make 4; the fourth one after it is left for
  // the next turn.
  EXPECT_EQ(StatementCount, 4);
  EXPECT_EQ(ClickWaitCount, 1);
  EXPECT_EQ(ScriptRuns, 1) << "the page's stop is overruled";
  // No statements, or past the set's end: nothing runs, the script still goes on.
  for (const char* script : {"%ReadScript(0);%SetCount(1,1);", "%ReadScript(-5);%SetCount(1,1);",
                             "%ReadScript(50);"}) {
    Install({script});
    StatementCount = 0;
    CountTable[1] = 0;
    // Starts out stopped, so the 1 below shows that ReadScript set the script going even when it
    // had nothing to read.
    ScriptRuns = 0;
    EXPECT_EQ(ExecuteScriptCommand(), CommandDone) << script;
    EXPECT_EQ(CountTable[1], 0) << script;
    EXPECT_EQ(StatementCount, 1) << script;
    EXPECT_EQ(ScriptRuns, 1) << script;
  }
}

TEST_F(ScrFlow, ReadScriptStopsAtItsLimit) {
  std::string script = "%ReadScript(2000000000);";
  // Ten statements more than the limit of 100000, so the run ends by the limit and not by the end
  // of the text.
  for (int i = 0; i < 100010; ++i) script += "%SetCount(1,1);";
  Install({script});
  StatementCount = 0;
  ExecuteScriptCommand();
  EXPECT_EQ(StatementCount, 1 + 100000);
}

// A ReadScript inside a run adds to that run: a long chain of them reads on without
// growing the stack.
TEST_F(ScrFlow, ReadScriptsInsideARunAddToIt) {
  std::string script;
  // Each ReadScript(1) pays for exactly the next statement. The last one pays for SetCount(1,1),
  // which makes 30001 statements, and SetCount(2,1) stays unread.
  for (int i = 0; i < 30000; ++i) script += "%ReadScript(1);";
  script += "%SetCount(1,1);%SetCount(2,1);";
  Install({script});
  StatementCount = 0;
  ExecuteScriptCommand();
  EXPECT_EQ(StatementCount, 30001);
  EXPECT_EQ(CountTable[1], 1);
  EXPECT_EQ(CountTable[2], 0);
  EXPECT_EQ(ScriptRuns, 1);
}

// A script that jumps back to its own ReadScript still stops at the limit.
TEST_F(ScrFlow, AReadScriptThatReadsItselfAgainStopsAtTheLimit) {
  // Each round spends two statements and asks for 100000 more, so what is left to read would never
  // run out; the limit has to apply to the run as a whole. The jump sets StatementCount back to 0
  // each time, so the check is that the call returns at all.
  Install({"%ReadScript(100000);%SetScriptPos(0);"});
  StatementCount = 0;
  ExecuteScriptCommand();
  EXPECT_EQ(ScriptRuns, 1);
}

// The render thread's frame holds the scene: ReadScript waits for its end.
TEST_F(ScrFlow, ReadScriptTakesTheScene) {
  Install({"%ReadScript(1);%SetCount(1,1);"});
  std::atomic<int> step{0};
  std::atomic<bool> released{false};
  std::thread frame([&] {
    // The order of the handshake matters: step becomes 1 only with the lock held, and the main
    // thread starts ReadScript only after seeing that. Without it the statement could run before
    // the lock was taken and the test would prove nothing.
    LockLogic();
    step = 1;
    while (step != 2) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Set before the unlock, so whoever gets the lock next is certain to see it.
    released = true;
    UnlockLogic();
  });
  while (step != 1) std::this_thread::yield();
  step = 2;
  ExecuteScriptCommand();
  EXPECT_TRUE(released.load()) << "ran while another thread held the scene";
  EXPECT_EQ(CountTable[1], 1);
  frame.join();
}

TEST_F(ScrFlow, MoveAllExWaitsForTheMovieShots) {
  const int32_t saved_width = ScreenWidth;
  ScreenWidth = 800;
  Rec(kRecBackground).State = kStateLoopingMovie | 1;
  Rec(kRecBackground).Rate = 12;
  // A leftover count from an earlier movie; the command has to set it back to 0, or the limit of 3
  // would already be passed.
  TempMovieRecord.ShotCount = 5;
  ScriptRuns = 1;
  EXPECT_EQ(Cmd_MoveAllEx(Args({3})), CommandHalt);
  // The loop flag gives way to the one-shot state, and the rate of 12 is cleared with it.
  EXPECT_EQ(Rec(kRecBackground).State, kStateOneShotMovie) << "the shots replace the loop";
  EXPECT_EQ(Rec(kRecBackground).Rate, 0);
  EXPECT_EQ(Rec(kRecScreenObjects).State, 1);
  EXPECT_EQ(TempMovieRecord.ShotLimit, 3);
  EXPECT_EQ(TempMovieRecord.ShotCount, 0);
  EXPECT_EQ(TempMovieRecord.Active, 1);
  EXPECT_EQ(ClickWaitCount, 3);
  EXPECT_EQ(ScriptRuns, 0);
  // The page-wait icon is the small one at every screen size, fully shown.
  EXPECT_EQ(Rec(kRecHoverHighlight).State, 1);
  EXPECT_EQ(Rec(kRecHoverHighlight).SourceY, 24);
  EXPECT_EQ(Rec(kRecHoverHighlight).Level, 255);
  // Unlike MoveAll(0), no clicks still stops the script.
  ScriptRuns = 1;
  Cmd_MoveAllEx(Args({0}));
  EXPECT_EQ(ScriptRuns, 0);
  EXPECT_EQ(ClickWaitCount, 0);
  // The width is a global that other tests read too, so the value from before is put back.
  ScreenWidth = saved_width;
}

// One call frame: a second call replaces the first one's return, which is lost.
TEST_F(ScrFlow, CallScriptOverAPendingReturn) {
  // The marker counters tell the paths apart: 1 and 2 lie around the second call, 4 in the scene
  // it calls, 3 behind the first scene's CP_End, and 9 behind the first call, where nothing
  // returns to.
  Install({"%CallScript(0,1);%SetCount(9,1);"},
          {"%CP_Start(1);%SetCount(1,1);%CallScript(1,2);%SetCount(2,1);%CP_End();%SetCount(3,1);",
           "%CP_Start(2);%SetCount(4,1);%CP_End();"});
  GameMode = kModeReplay;
  MessageIndex = 7;
  ExecuteScriptCommand();
  // The message index is kept in the frame so that the return can bring it back. The second call
  // overwrites this 7 with 3.
  EXPECT_EQ(CallFrame.SavedMessageIndex, 7);
  EXPECT_EQ(CallFrame.CallerAdvSet, 0);
  ExecuteScriptCommand();  // SetCount(1,1)
  MessageIndex = 3;
  ExecuteScriptCommand();  // the second call
  EXPECT_EQ(CallFrame.CallActive, 1);
  EXPECT_EQ(CallFrame.CallerAdvSet, 1);
  EXPECT_EQ(CallFrame.SavedMessageIndex, 3);
  EXPECT_EQ(CallFrame.CalledScript, 1);
  EXPECT_EQ(ScriptNumber, 1);
  EXPECT_EQ(MessageIndex, 0);
  ExecuteScriptCommand();  // SetCount(4,1)
  EXPECT_EQ(CountTable[4], 1);
  ExecuteScriptCommand();  // CP_End: back behind the second call
  EXPECT_EQ(CallFrame.CallActive, 0);
  EXPECT_EQ(IsAdvScriptSet(), 1);
  EXPECT_EQ(ScriptNumber, 0);
  EXPECT_EQ(MessageIndex, 3);
  // SetCount(1,1) and the second CallScript are the two statements since CP_Start(1).
  EXPECT_EQ(StatementCount, 2) << "counted from the checkpoint";
  ExecuteScriptCommand();  // SetCount(2,1)
  EXPECT_EQ(CountTable[2], 1);
  // The first call's CP_End finds no call: the script runs on in the called scene.
  EXPECT_EQ(ExecuteScriptCommand(), CommandHalt);
  EXPECT_EQ(IsAdvScriptSet(), 1);
  ExecuteScriptCommand();
  EXPECT_EQ(CountTable[3], 1);
  EXPECT_EQ(CountTable[9], 0);
}

TEST_F(ScrFlow, GameEndAsksUnlessMinimisedConfirmingOrQuitting) {
  // A real window is needed, because the minimised rows ask the window for its state.
  ASSERT_TRUE(InitVideo());
  ASSERT_TRUE(CreateGameWindow("end", 640, 480));
  struct Case {
    const char* name;
    int32_t arg, mode;
    bool minimised, quitting;
    int box;    // ConfirmBoxKind afterwards
    bool quit;  // QuitRequested afterwards
  } cases[] = {
      {"asks", 0, kModeStory, false, false, 2, false},
      {"minimised: nothing", 0, kModeStory, true, false, 0, false},
      {"in the confirm box: nothing", 0, kModeConfirm, false, false, 0, false},
      {"already quitting: nothing", 0, kModeStory, false, true, 0, true},
      {"at once", 1, kModeStory, false, false, 0, true},
      {"at once, minimised", 1, kModeStory, true, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row sets its full starting state, as rows that quit or open the box leave it changed
    // for the next one.
    AtomicStore(QuitRequested, int32_t(c.quitting ? 1 : 0));
    ConfirmBoxKind = 0;
    GameMode = c.mode;
    if (c.minimised) MinimizeGameWindow();
    else RestoreGameWindow();
    // Stops the test if the window did not take the state, since the row would then check a
    // different case.
    ASSERT_EQ(IsGameWindowMinimized(), c.minimised);
    EXPECT_EQ(Cmd_Game_END(Args({c.arg})), CommandDone);
    EXPECT_EQ(ConfirmBoxKind, c.box);
    EXPECT_EQ(AtomicLoad(QuitRequested) != 0, c.quit);
  }
  // The quit request is withdrawn before the window and the video go, so it does not reach a later
  // test.
  AtomicStore(QuitRequested, int32_t(0));
  DestroyGameWindow();
  ShutdownVideo();
}
