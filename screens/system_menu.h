// The system menu.
#pragma once

void DrawSystemMenu();
// One step of the system menu's fade in, entry animation or leaving (kModeSystemMenuFadeIn,
// kModeSystemMenuEntry, kModeSystemMenuLeaving).
bool StepSystemMenuFade();
