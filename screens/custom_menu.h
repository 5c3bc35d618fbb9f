// The custom menu.
#pragma once

void DrawCustomMenu();
// The custom menu's screen definition.
bool LoadCustomMenuDefinition(int block);
