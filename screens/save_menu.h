// The save and load screen.
#pragma once

void DrawSaveMenu();
void FreeSaveMenu();
// The colour of the save screen's texts (red, green, blue).
void SetSaveMenuFontColor(int r, int g, int b);
// The definition blocks of the save and the load screen.
void SetupSaveMenu(int save_block, int load_block);
