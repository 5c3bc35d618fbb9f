// The choice window.
#pragma once

void DrawChoiceWindow();
// One step of the choice buttons' animation (record 22, bit 0x40000).
bool StepChoiceButtons();
