// The name plate.
#pragma once
#include <cstdint>
#include "state/message.h"

// Loads name picture `entry` unless `keep` is set.
bool SetNameImage(int entry, int keep, int unused);
void FreeNameWindow();
// Draws the plate and the current name picture into the frame at `level`.
bool DrawNameWindow(uint8_t* frame, int level);
