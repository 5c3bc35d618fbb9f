// The name plate.
#pragma once
#include <cstdint>
#include "state/message.h"

void FreeNameWindow();
// Draws the plate and the current name picture into the frame at `level`.
bool DrawNameWindow(uint8_t* frame, int level);
