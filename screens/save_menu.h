// The save and load screen.
#pragma once

void DrawSaveMenu();
void FreeSaveMenu();
