#include "core/shell/main_loop.h"

#include <atomic>

#include "core/game_state.h"
#include "core/picture_presenter.h"
#include "core/shell/render_thread.h"
#include "core/scene_lock.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "core/display_modes.h"
#include "core/keyboard_hook.h"
#include "core/shell/window_events.h"
#include "input/pointer_input.h"
#include "media/file_movie.h"
#include "media/memory_movie.h"
#include "platform/clock.h"
#include "platform/presenter.h"
#include "platform/window.h"
#include "scene/frame_update.h"
#include "scene/transition.h"
#include "screens/sound_dialogs.h"
#include "script/executor.h"
#include "script/movie_script.h"
#include "script/script_position.h"
#include "script/skip_executor.h"
#include "script/variables.h"

namespace {
std::atomic<uint64_t> g_turns{0};
TurnHook g_turn_hook = nullptr;
TurnHook g_frame_hook = nullptr;

// Statements one fast-forward run may take in one turn before it gives the turn back.
constexpr int kFastForwardLimit = 100000;

// Ctrl counts as released while the game window lacks the keyboard focus.
bool CtrlHeld() { return IsKeyDown(Key::Ctrl) && IsGameWindowForeground(); }

bool CurrentMessageRead() {
  if (ScriptNumber < 0 || ScriptNumber >= kReadMarkScripts || MessageIndex < 0 ||
      MessageIndex >= kReadMarksPerScript)
    return false;
  return ReadMarkTable[ScriptNumber * kReadMarksPerScript + MessageIndex] != 0;
}

bool ReadRuleHolds() { return CurrentMessageRead() || SkipReadOnly != 1; }

// A click at the picture's top-left corner (letterboxed full screen) or at (0, 0).
void SimulatedClick(bool keep_y) {
  if (FullScreen && PresenterState.Letterbox == 1)
    OnLeftClick(int(PresenterState.XOffset), keep_y ? int(PresenterState.YOffset) : 0);
  else
    OnLeftClick(0, 0);
}

void FastForwardRun() {
  SceneLockGuard lock;
  SkipFlag = 0;
  // The run also ends on quit, at the end of the script set (a stop point), and once it
  // has read its statements or decoded its pictures.
  BeginFastForwardRun();
  for (bool first = true;; first = false) {
    if (!first) YieldSceneLock();
    if (ExecuteSkipCommand() == CommandStopPoint) break;
    if (AtomicLoad(QuitRequested) || FastForwardRunSpent()) break;
  }
}

void CtrlFastForward() {
  if (ScriptRuns == 1) {
    if (GameMode == kModeReplay || ReadRuleHolds()) FastForwardRun();
    else StepScript();
    return;
  }
  if (GameMode == kModeReplay) SimulatedClick(true);
  else if (ReadRuleHolds()) SimulatedClick(false);
}
}  // namespace


bool NoOpHook(int) { return true; }

bool StepScript() {
  if (GameMode == kModeOption || GameMode == kModeConfirm || ScriptRuns == 0) return true;
  if (TempMovieRecord.Active != 0 && (Rec(kRecBackground).State & (kStateLoopingMovie | kStateOneShotMovie)))
    TickTempMovieLoop();
  const bool story = IsStoryMode(GameMode);
  const bool loop = story && (CtrlHeld() || SkipFlag);
  if (!loop) {
    ExecuteScriptCommand();
    return true;
  }
  if (!CurrentMessageRead() && SkipReadOnly == 1 && CtrlHeld() && ClickWaitCount != 0) return true;
  for (int n = 0; n < kFastForwardLimit; ++n) {
    if (n > 0) YieldSceneLock();
    if (AtomicLoad(QuitRequested)) break;
    int r = ExecuteScriptCommand();
    if (r == CommandDone) {
      if (ScriptRuns == 0) {
        SkipTransition();
        // A wait that no transition ends (a menu, a movie, a click) stops the run.
        if (ScriptRuns == 0) break;
      }
      continue;
    }
    if (r == CommandHalt) {
      if (ScriptRuns == 0) SkipTransition();
      break;
    }
    if (r == CommandLeaveSkip) {
      SkipFlag = 0;
      NotifyModeChange(GetMainWindow(), 0x804);
      break;
    }
    if (r == CommandPageEnd) {
      SimulatedClick(true);
      break;
    }
  }
  return true;
}

bool RunLogicTurn() {
  const uint32_t t0 = NowMs();
  const uint64_t turn = g_turns.fetch_add(1) + 1;
  if (IsMinimizePending()) {
    MinimizeGameWindow();
    SetMinimizePending(0);
    ClearDeviceLost();
  }
  WaitRenderCatchUp();
  {
    // The whole turn holds the scene; a frame waits for its end.
    SceneLockGuard lock;
    if (FullScreen) {
      int w = 0, h = 0;
      GetGameWindowClientSize(&w, &h);
      int dw = 0, dh = 0;
      GetDesktopSize(&dw, &dh);
      if ((w != dw || h != dh) && w != 0 && h != 0 && !IsGameWindowMinimized()) {
        StopFileMovie();
        EnterFullScreen();
        MinimizeGameWindow();
      }
    }
    WatchCaptionBar();
    PumpMovies();
    // While the sound dialog is up the turn only paces and presents.
    if (!IsSoundDialogOpen()) {
      UpdateScene();
      if (EffectsSimple == 1) SkipTransition();
      if ((GameMode == kModeStory || GameMode == kModeReplay) && CtrlHeld())
        CtrlFastForward();
      else
        StepScript();
    }
  }
  RefreshFileListWindow();
  if (IsLockstep()) {
    RunLockstepFrame();
    PresentPendingFrame();
    if (g_frame_hook) g_frame_hook(turn);
    int32_t left = int32_t(t0 + 33 - NowMs());
    if (left > 0) AdvanceVirtualClock(uint32_t(left));
    return true;
  }
  WaitAndPresent(t0 + 33, false);
  if (g_frame_hook) g_frame_hook(turn);
  return true;
}

void RunMessageLoop() {
  uint64_t hooked = 0;
  while (AtomicLoad(QuitRequested) == 0) {
    // The runner's input for a turn is queued before that turn's events are read.
    if (g_turn_hook && hooked != g_turns.load() + 1) {
      hooked = g_turns.load() + 1;
      g_turn_hook(hooked);
      if (AtomicLoad(QuitRequested)) break;
    }
    PlatformEvent ev;
    if (PollEvent(&ev)) {
      SceneLockGuard lock;
      MainWindowProc(ev);
      continue;
    }
    RunLogicTurn();
  }
}

uint64_t LogicTurnCount() { return g_turns.load(); }
void SetTurnHook(TurnHook hook) { g_turn_hook = hook; }
void SetFrameHook(TurnHook hook) { g_frame_hook = hook; }
