// The transition table and its stepper.
#pragma once
#include <cstdint>

#include "state/transitions.h"

// Speed argument of the fading commands -> Rate (0: shown at once, gives 0).
// Speed 5 (8000) only where a command allows it.
int32_t SpeedTable(int speed, bool allow_speed5 = false);

// Fade level after `elapsed_ms` at `rate`: trunc(e * (rate / 10000)) in single precision.
int32_t LevelAt(int64_t elapsed_ms, int32_t rate);
// The same since TransitionStartTime.
int32_t LevelOf(int32_t rate);

// One step of the transition named by CurrentTransition: 0 none, 1 stepping,
// 2 the rest of this turn's scene update is to be left out.
int StepTransition();
// A click: true when it ended something (the click is then used up).
bool FinishTransitionOnClick();
// Skip mode, the fast-forward and the effects-off option: jumps the transition to its end.
bool SkipTransition();
// Steps one overlay record's fade (bit 2 in, bit 4 out).
bool StepOverlayFade(TransitionRecord& record);
// While transition 100 runs: the free-parts fade of overlay record 2.
bool StepFreePartsTransition();
