// Completions shared by the stepper, the click and the skip paths.
#pragma once
#include <cstdint>

#include "scene/transition.h"

// CurrentTransition 0, ScriptRuns 1.
void EndTransition();
// The next background copied into the current one (screen width x height x 3 bytes).
void CopyNextBackground();
// Background picture n of Data00.odn into the background.
void LoadBackgroundPicture(int n);
void EndFadeOut(int32_t n, TransitionRecord& r);
void EndCrossFade(TransitionRecord& r);
void EndBlinds(int32_t n, TransitionRecord& r);
void EndCharacterChange(TransitionRecord& r);
void EndCharacterErase(int32_t n);
void EndWindowFadeOut();
void EndTimedEffect(TransitionRecord& r);
void EndAllLayersFade();
// The cross-fade of a composite character's layer (records 46 and 47) ends.
void EndLayerCrossFade();
// A reveal stopped at a wait point is not resumed from its wait cell.
void ForgetRevealPause();
