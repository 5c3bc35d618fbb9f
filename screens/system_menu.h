// The system menu.
#pragma once

void DrawSystemMenu();
// One step of the system menu's fade in, entry animation or leaving (modes 65, 66, 68).
bool StepSystemMenuFade();
