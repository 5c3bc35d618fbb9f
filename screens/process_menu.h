// The process menu.
#pragma once

void DrawProcessMenu();
// Reads the process menu from definition block `block`.
bool LoadProcessMenuDefinition(int block);
