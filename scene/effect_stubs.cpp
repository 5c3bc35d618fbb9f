// Stand-ins for the screen effects and the slideshow: each reports a change or ends its
// effect at once, so that no script waits on them for ever.
#include <cstdint>

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "platform/clock.h"
#include "scene/characters.h"
#include "scene/screen_effects.h"
#include "scene/transition.h"

namespace {
// The negative effect in its end state at once.
void FinishNegaEffect() {
  const int32_t s = NegaState;
  if (s & (2 | 8 | 0x100)) {
    NegaState = 1;
    NegaLevel = 255;
    ScriptRuns = 1;
  } else if (s & (4 | 0x10 | 0x200)) {
    NegaState = 0;
    NegaLevel = 0;
    ScriptRuns = 1;
  }
}
}  // namespace

void SetScreenEffectActive(int on) { ScreenEffectActive = on != 0 ? 1 : 0; }
bool IsScreenEffectActive() { return ScreenEffectActive != 0; }

// A change is reported every hold time; the picture itself is not changed.
bool StepSlideshow() {
  TransitionRecord& r = Rec(kRecSlideshow);
  if (r.State == 0 || SlideshowRunning != 1) return true;
  const uint32_t now = NowMs();
  if (int32_t(now - uint32_t(r.SourceY)) >= r.SourceX) {
    r.SourceY = int32_t(now);
    SetScreenEffectActive(1);
  } else {
    SetScreenEffectActive(0);
  }
  return true;
}

bool UpdateEffects() {
  StepSlideshow();
  StepWindowTextEffects();
  StepChoiceCountdown();
  StepCharacterCrossFades();
  FinishNegaEffect();
  return true;
}

void ResetTransitionBuffers() {}
