// Stand-ins for the load and title-return transitions: the fade runs and ends, and
// nothing is loaded.
#include "core/game_state.h"
#include "scene/load_transition.h"

namespace {
// Shared by four of the steppers. Returns 1 while the level rises, with negative levels shown as
// 0, then fixes it at 255, lets the script run and returns 2.
int FadeInThenEnd(TransitionRecord& r) {
  const int32_t level = LevelOf(r.Rate);
  if (level <= 255) {
    r.Level = level < 0 ? 0 : level;
    return 1;
  }
  r.Level = 255;
  CurrentTransition = 0;
  ScriptRuns = 1;
  return 2;
}
}  // namespace

int StepFadeAndJump(TransitionRecord& r) { return FadeInThenEnd(r); }
int StepTitleReturnFade(TransitionRecord& r) { return FadeInThenEnd(r); }
int StepLoadFade(TransitionRecord& r) { return FadeInThenEnd(r); }
int StepBackToTitle(TransitionRecord& r) { return FadeInThenEnd(r); }
int StepPostLoadFade(TransitionRecord& r) {
  // Falls from 255 to 0 and returns 2 throughout; the end shows in CurrentTransition and GameMode,
  // not in the result.
  const int32_t level = 255 - LevelOf(r.Rate);
  if (level >= 0) {
    r.Level = level;
    return 2;
  }
  r.Level = 0;
  r.State = 0;
  CurrentTransition = 0;
  ScriptRuns = 1;
  GameMode = PreviousGameMode;
  return 2;
}
