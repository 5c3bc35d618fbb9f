// The custom menu.
#pragma once

void DrawCustomMenu();
