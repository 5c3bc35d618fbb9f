// The save and load screen.
#pragma once

void DrawSaveMenu();
void FreeSaveMenu();
// The colour of the save screen's texts (red, green, blue).
void SetSaveMenuFontColor(int r, int g, int b);
