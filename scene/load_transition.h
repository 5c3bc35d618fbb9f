// The load and title-return transitions: fades that end in another script, a loaded
// game or the title. Each steps the record named by CurrentTransition and returns what
// StepTransition returns.
#pragma once

#include "scene/transition.h"

int StepFadeAndJump(TransitionRecord& record);      // bit 0x100
int StepPostLoadFade(TransitionRecord& record);     // bit 0x400
int StepTitleReturnFade(TransitionRecord& record);  // bit 0x4000
int StepLoadFade(TransitionRecord& record);         // bit 0x40000000
int StepBackToTitle(TransitionRecord& record);      // bit 31
