// Calls of the pointer handlers, the system commands and the keyboard poll into pieces
// that are not built yet. Each is a stand-in in input/pointer_stubs.cpp until its own
// subsystem brings the real one (and its declaration moves to that subsystem's header).
#pragma once
#include <cstdint>

// Change menu: its hover, and a click it may take (true: taken).
void HoverChangeMenu(int x, int y);
bool ClickChangeMenu(int x, int y);


