// The pointer branches of the choices, the in-story menus, the slot list, the click
// waits and the temporary movie's control bar. The pointer handlers reach them through
// their dispatch on GameMode with the adjusted point (x, y) in window pixels.
#pragma once

// Choice modes 9-11, 28, 29 and 33-35: the choice rows (the bar buttons' hover runs first).
void HoverChoiceRows(int x, int y);
// The bar buttons of the choice modes and the rows.
void ClickChoiceMode(int x, int y);
// Menus 2 and 3, the slot list 4 and the gated menus 14-17.
void HoverMenuMode(int x, int y);
void ClickMenuMode(int x, int y);
void RightClickMenuMode(int x, int y);
// Waits that clicks end: modes 8, 21, 23, 24, 25, 27 (left) and 23, 24, 25, 32 (right).
void ClickWaitMode(int x, int y);
void RightClickWaitMode(int x, int y);
// The temporary movie with its control bar (modes 40 and 41).
void HoverMovieBar(int x, int y);
void ClickMovieBar(int x, int y);
