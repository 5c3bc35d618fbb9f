// The custom menu.
#pragma once

void DrawCustomMenu();
// Reads custom-menu definition block n and shows the menu.
bool LoadCustomMenuDefinition(int n);
