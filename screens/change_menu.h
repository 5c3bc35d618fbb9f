// The change menu.
#pragma once
#include <cstdint>

void FreeChangeMenu();
bool IsChangeMenuShown();
// Draws the change menu into the frame.
bool DrawChangeMenu(uint8_t* frame);
