// Stand-ins for the pointer branches of the choices, menus, slot list, waits and the
// movie bar: they do nothing yet.
#include "input/mode_input.h"

void HoverChoiceRows(int, int) {}
void ClickChoiceMode(int, int) {}
void HoverMenuMode(int, int) {}
void ClickMenuMode(int, int) {}
void RightClickMenuMode(int, int) {}
void RightClickWaitMode(int, int) {}
void HoverMovieBar(int, int) {}
void ClickMovieBar(int, int) {}
