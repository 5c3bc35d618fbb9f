// The choice window.
#pragma once

void DrawChoiceWindow();
// One step of the choice buttons' animation (record 22, bit 0x40000).
bool StepChoiceButtons();
// The custom choice window's own hover and click tests (mode 63, after the bar buttons).
void HoverChoiceWindowAreas(int x, int y);
void ClickChoiceWindowAreas(int x, int y);
