// Clicks in the waits that clicks end, and the view mode's steps by click and wheel.
#include <cstring>

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "input/mode_input.h"
#include "input/pointer_input.h"
#include "media/jpeg_movie.h"
#include "media/sound_device.h"
#include "platform/clock.h"
#include "scene/frame_update.h"
#include "scene/transition.h"
#include "script/script_store.h"
#include "script/view_mode.h"
#include "state/parts.h"
#include "state/scene_state.h"
#include "state/script_state.h"
#include "state/settings.h"
#include "state/system_info.h"
#include "state/screen_buffers.h"

namespace {
constexpr int32_t kScreenFadeRate = 6200;
constexpr int32_t kMenuLinkScript = 11;

// One click off the count; true when this click used the last one. A wait without
// clicks is not ended by clicks.
bool CountDown() {
  if (ClickWaitCount < 1) return false;
  return --ClickWaitCount == 0;
}

void BlackNextBackground() {
  if (NextBackGroundBuffer) std::memset(NextBackGroundBuffer, 0, ScreenBufferSize());
}

void StartScreenFade(int32_t state) {
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = state;
  fade.Level = 0;
  fade.Rate = kScreenFadeRate;
  TransitionStartTime = NowMs();
}

// Mode 8: the reveal stopped at a wait point goes on after the last click.
void ClickSystemRun() {
  if (ClickWaitCount > 0) --ClickWaitCount;
  if (ClickWaitCount > 0) return;
  Rec(kRecHoverHighlight).State = 0;
  Rec(kRecText).State = 0x40;
  CurrentTransition = kRecText;
  GameMode = PreviousGameMode;
}

// Mode 21: a click ends a telop's click wait, else cuts the text reveal short unless the
// telop keeps its line.
void ClickChoiceBuild() {
  if (ClickWaitCount != 0) {
    ClickWaitCount = 0;
    Rec(kRecTelop).Width = 0;
    StopSounds(1);
    Rec(kRecHoverHighlight).State = 0;
    ScriptRuns = 1;
    return;
  }
  if (Rec(kRecTelop).Width == 0) FinishTextOnClick();
}

// Mode 23 by click or wheel; false when a step forward was due and failed.
bool ViewStep() {
  if (ClickWaitCount >= 1) {
    if (--ClickWaitCount != 0) return true;
    ScriptRuns = 1;
    return StepViewForward();
  }
  if (!ViewSkipPending) return true;
  RunViewSkip();
  ScriptRuns = 1;
  return StepViewForward();
}

// Mode 23 right: back to the scene the view mode was entered from, behind a fade.
void LeaveView() {
  if (ClickWaitCount < 1 && !ViewSkipPending) return;
  SceneLockGuard lock;
  if (!JumpToScript(LoadTargetSlot != 0 ? LoadTargetSlot : 1)) return;
  ClickWaitCount = 0;
  ScriptNumber = LoadTargetSlot;
  BlackNextBackground();
  if (AtomicLoad(MovieState) == kMovieStatePictures) {
    CloseJpegMovie();
    AtomicStore(MovieState, int32_t(0));
  }
  StartScreenFade(2);
  CurrentTransition = kRecScreenFade;
  GameMode = kModeSystemRun;
}

void CountedWait() {
  if (!CountDown()) return;
  CurrentTransition = 0;
  ScriptRuns = 1;
}

void MoviePreviewWait() {
  if (!CountDown()) return;
  ScriptRuns = 1;
  RenderEnabled = 1;
}

// Mode 27: the last click ends SetWait.
void TimedWait() {
  if (!CountDown()) return;
  if (CurrentTransition > 0 && CurrentTransition < kTransitionCount) {
    TransitionRecord& r = Rec(CurrentTransition);
    r.State = 0;
    r.Level = 0;
  }
  ScriptRuns = 1;
  CurrentTransition = 0;
  GameMode = PreviousGameMode;
}

// Mode 32 right: the menu link jumps.
void MenuLinkJump() {
  SceneLockGuard lock;
  if (!JumpToScript(kMenuLinkScript)) return;
  ClickWaitCount = 0;
  GameMode = kModeMenuLinkJump;
  CurrentTransition = kRecScreenFade;
  ScriptNumber = MenuButtonTable[kMenuRightClickRecord].Value;
  StatementCount = 0;
  ScriptRuns = 1;
}
}  // namespace

void ClickWaitMode(int, int) {
  switch (GameMode) {
    case kModeSystemRun: return ClickSystemRun();
    case kModeChoiceBuild: return ClickChoiceBuild();
    case kModeView: ViewStep(); return;
    case kModeClickWait:
      if (ClickWaitCount < 1) {
        FinishTransitionOnClick();
        return;
      }
      return CountedWait();
    case kModeMoviePreview: return MoviePreviewWait();
    case kModeWait: return TimedWait();
    default: return;
  }
}

void RightClickWaitMode(int, int) {
  switch (GameMode) {
    case kModeView: return LeaveView();
    case kModeClickWait: return CountedWait();
    case kModeMoviePreview: return MoviePreviewWait();
    case kModeMenuLinkWait: return MenuLinkJump();
    default: return;
  }
}

void OnWheelAdvance() {
  if (GameMode != kModeView) return;
  if (!ViewStep()) ClickWaitCount = 1;
}
