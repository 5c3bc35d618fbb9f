// The logic turn with Ctrl held (fast-forward, script driver or simulated click) and the
// script driver's loop mode, one turn at a time on the virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "core/shell/main_loop.h"
#include "core/shell/render_thread.h"
#include "script/executor.h"
#include "tests/input/input_fixture.h"

namespace {
// Statements 1 and 2 set counters 1 and 2, statement 3 halts (and stops a fast-forward),
// statement 4 sets counter 3:
// one statement gives marks 1, a run to the halt marks 3, nothing 0.
const char kRun[] = "%SetCount(1,1);%SetCount(2,1);%CP_End();%SetCount(3,1);";
// A page end after the first statement.
const char kPage[] = "%SetCount(1,1);%MoveAll(1);%SetCount(2,1);";
// A window fade in (done, waiting) that the skip ends, then the run goes on to the halt.
const char kFade[] = "%SetCount(1,1);%SetWindow(2,0);%SetCount(2,1);%SkipScript(0);%SetCount(3,1);";
// A page wait that no transition ends (done, waiting).
const char kClickWait[] = "%SetCount(1,1);%MoveAllB(1,0);%SetCount(2,1);";
// A window fade in that halts while it waits.
const char kHaltFade[] = "%SetCount(1,1);%ShowMessageWindow(2);%SetCount(2,1);";

struct Row {
  const char* name;
  const char* story;
  int32_t mode;
  uint8_t runs;            // ScriptRuns
  bool ctrl, in_front;
  uint8_t skip;            // SkipFlag
  bool read;               // the current message's read mark
  uint8_t read_only;       // SkipReadOnly
  int32_t clicks;          // ClickWaitCount
  bool letterbox;          // letterboxed full screen, the VOICE button on the picture's corner
  // After the turn.
  int marks;               // counters 1..3 set by statements that ran, as bits
  uint8_t skip_after;
  int32_t clicks_after;
  int32_t message_after;   // MessageIndex: 1 once the page advanced
  int runs_after;          // ScriptRuns, -1: not checked
  int window_after;        // the message window's state, -1: not checked
};

class LogicTurn : public testing::Test {
 protected:
  LogicTurn() : scene_(640, 480) {}
  ~LogicTurn() override {
    ResetKeyState();
    ReleaseScriptSets();
    SetLockstep(false);
    FullScreen = 0;
  }

  // The story set's script 0 at its start, message 0 of script 0.
  static void InstallStory(const char* story) {
    const std::string system = UnmaskedTextArchive({""}), adv = UnmaskedTextArchive({story});
    InstallScriptSets(system.data(), system.size(), adv.data(), adv.size());
    SelectScriptSet(1);
    JumpToScript(0);
    ScriptNumber = 0;
    MessageIndex = 0;
    StatementCount = 0;
  }

  // The picture 640 x 480 at scale 2 in a 1280 x 1024 back buffer: 32 rows above it.
  static void UseLetterbox() {
    FullScreen = 1;
    Direct3DPresent = 1;
    PresenterState.Letterbox = 1;
    PresenterState.XOffset = 0.0f;
    PresenterState.YOffset = 32.0f;
    PresenterState.Scale = 2.0f;
    PresentGeometry g;
    g.scale = 2.0f;
    g.offset_x = 0.0f;
    g.offset_y = 32.0f;
    g.letterbox = true;
    g.window_width = 1280;
    g.window_height = 1024;
    g.picture_width = 640;
    g.picture_height = 480;
    PublishPresentGeometry(g);
    // A click on the picture's corner lands on VOICE, which does nothing without a voice.
    InputScene::ShowWindowAndBar(ClickWaitCount);
    InputScene::SetButton(kLayoutVoice, 0, 0, 24, 24);
  }

  static int Marks() { return (CountTable[1] ? 1 : 0) | (CountTable[2] ? 2 : 0) | (CountTable[3] ? 4 : 0); }

  InputScene scene_;
};

TEST_F(LogicTurn, CtrlTableAndScriptDriverLoop) {
  // Under Ctrl with the window in front the keyboard poll of the same turn clicks too
  // (where the read rule lets it): a page of three clicks loses two a turn.
  const Row rows[] = {
      // Ctrl with the window in front: fast-forward (SkipFlag cleared), driver or click.
      {"replay, running: fast-forward", kRun, kModeReplay, 1, true, true, 1, false, 1, 0, false, 3, 0, 0, 0, 1, -1},
      {"story, running, read: fast-forward", kRun, kModeStory, 1, true, true, 1, true, 1, 0, false, 3, 0, 0, 0, 1, -1},
      {"story, running, skip all: fast-forward", kRun, kModeStory, 1, true, true, 1, false, 0, 0, false, 3, 0, 0, 0,
       1, -1},
      {"story, running, unread: the driver's loop", kRun, kModeStory, 1, true, true, 1, false, 1, 0, false, 3, 1, 0, 0,
       1, -1},
      {"story, running, unread, clicks left: nothing", kRun, kModeStory, 1, true, true, 1, false, 1, 2, false, 0, 1, 2,
       0, 1, -1},
      {"replay, waiting: click", kRun, kModeReplay, 0, true, true, 0, false, 1, 3, false, 0, 0, 1, 0, 0, -1},
      {"story, waiting, read: click", kRun, kModeStory, 0, true, true, 0, true, 1, 3, false, 0, 0, 1, 0, 0, -1},
      {"story, waiting, skip all: click", kRun, kModeStory, 0, true, true, 0, false, 0, 3, false, 0, 0, 1, 0, 0, -1},
      {"story, waiting, unread: nothing", kRun, kModeStory, 0, true, true, 0, false, 1, 3, false, 0, 0, 3, 0, 0, -1},
      // Letterboxed: the replay's click keeps the picture's y offset and lands on VOICE
      // (as the keyboard's does); the story's lands above the picture, on the page.
      {"replay, waiting, letterbox: click on the corner", kRun, kModeReplay, 0, true, true, 0, false, 1, 3, true, 0, 0,
       3, 0, 0, -1},
      {"story, waiting, read, letterbox: click with y 0", kRun, kModeStory, 0, true, true, 0, true, 1, 3, true, 0, 0, 2,
       0, 0, -1},
      // Ctrl while another window is in front: the driver, looping only under SkipFlag.
      {"story, other window: one statement", kRun, kModeStory, 1, true, false, 0, true, 1, 0, false, 1, 0, 0, 0, 1, -1},
      {"story, other window, skipping: loop", kRun, kModeStory, 1, true, false, 1, true, 1, 0, false, 3, 1, 0, 0, 1,
       -1},
      {"replay, other window, waiting: nothing", kRun, kModeReplay, 0, true, false, 0, true, 1, 3, false, 0, 0, 3, 0, 0,
       -1},
      // The driver without Ctrl.
      {"story: one statement", kRun, kModeStory, 1, false, true, 0, false, 1, 0, false, 1, 0, 0, 0, 1, -1},
      {"story, skipping, unread, clicks left: loop", kRun, kModeStory, 1, false, true, 1, false, 1, 2, false, 3, 1, 2, 0,
       1, -1},
      {"system run, skipping: one statement", kRun, kModeSystemRun, 1, false, true, 1, false, 1, 0, false, 1, 1, 0, 0,
       1, -1},
      {"story, waiting, skipping: nothing", kRun, kModeStory, 0, false, true, 1, false, 1, 0, false, 0, 1, 0, 0, 0, -1},
      {"option screen, skipping: nothing", kRun, kModeOption, 1, false, true, 1, false, 1, 0, false, 0, 1, 0, 0, 1, -1},
      {"confirm box, skipping: nothing", kRun, kModeConfirm, 1, false, true, 1, false, 1, 0, false, 0, 1, 0, 0, 1, -1},
      {"save screen: the executor reads nothing", kRun, kModeSaveMenu, 1, false, true, 0, false, 1, 0, false, 0, 0, 0,
       0, 1, -1},
      {"load screen: the executor reads nothing", kRun, kModeLoadMenu, 1, false, true, 0, false, 1, 0, false, 0, 0, 0,
       0, 1, -1},
      // The loop's results: leave skip (2), page end (3), done with a wait (1), halt (0).
      {"page end, unread: skip left", kPage, kModeStory, 1, false, true, 1, false, 1, 0, false, 1, 0, 1, 0, 0, -1},
      {"page end, read: the page advances", kPage, kModeStory, 1, false, true, 1, true, 1, 0, false, 1, 1, 0, 1, 1, -1},
      {"replay page end: the page advances", kPage, kModeReplay, 1, false, true, 1, false, 1, 0, false, 1, 1, 0, 1, 1,
       -1},
      {"fade that the skip ends: the run goes on", kFade, kModeStory, 1, false, true, 1, false, 1, 0, false, 3, 1, 0, 0,
       1, 1},
      {"wait no transition ends: the run stops", kClickWait, kModeStory, 1, false, true, 1, false, 1, 0, false, 1, 1, 1,
       0, 0, -1},
      {"halt during a fade: ended, the run stops", kHaltFade, kModeStory, 1, false, true, 1, false, 1, 0, false, 1, 1,
       0, 0, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    InputScene::Reset();
    SetLockstep(true);
    ResetKeyState();
    InstallStory(r.story);
    GameMode = r.mode;
    ScriptRuns = r.runs;
    SkipFlag = r.skip;
    ReadMarkTable[0] = r.read ? 1 : 0;
    SkipReadOnly = r.read_only;
    ClickWaitCount = r.clicks;
    if (r.letterbox) UseLetterbox();
    SetFocusOverride(r.in_front ? 1 : 0);
    if (r.ctrl) HoldCtrl(true);

    RunLogicTurn();

    EXPECT_EQ(Marks(), r.marks);
    EXPECT_EQ(SkipFlag, r.skip_after);
    EXPECT_EQ(ClickWaitCount, r.clicks_after);
    EXPECT_EQ(MessageIndex, r.message_after);
    if (r.runs_after >= 0) {
      EXPECT_EQ(ScriptRuns, r.runs_after);
    }
    if (r.window_after >= 0) {
      EXPECT_EQ(Rec(kRecWindow).State, r.window_after);
    }
    EXPECT_EQ(GameMode, r.mode) << "no click hid the window";
  }
}
}  // namespace
