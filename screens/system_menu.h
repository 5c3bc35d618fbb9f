// The system menu.
#pragma once

void DrawSystemMenu();
// One step of the system menu's fade in, entry animation or leaving (kModeSystemMenuFadeIn,
// kModeSystemMenuEntry, kModeSystemMenuLeaving).
bool StepSystemMenuFade();
// Reads the system menu from definition block `block`; false (silently) without data06.odn.
bool LoadSystemMenuDefinition(int block);
// One step of the system menu's entry animation.
bool AnimateSystemMenu();
