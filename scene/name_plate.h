// The name plate: a plate picture with the current speaker's name picture over it, both
// from the name archive that SetNameSystem names.
#pragma once
#include <cstdint>
#include "state/message.h"

// enable 0 switches the plate off (nothing freed); otherwise the plate's buffers are made
// anew (width 0 is 256, height 0 is 32, y 0 is 435) and the plate picture loaded.
bool SetupNameWindow(int enable, int width, int height, int x, int y);
// Loads name picture `entry` unless `keep` is set.
bool SetNameImage(int entry, int keep, int unused);
// Name picture `entry` into buffers the caller gives (plate width x height).
bool LoadNameImageInto(int entry, uint8_t* colour, uint8_t* alpha);
// The reader, under the scene lock. Always 0.
int LoadNameImage(int entry, uint8_t* colour, uint8_t* alpha);
// Every pixel of the plate picture := b, g, r.
bool FillNamePlate(uint8_t b, uint8_t g, uint8_t r);
void FreeNameWindow();
// Draws the plate and the current name picture into the frame at `level`.
bool DrawNameWindow(uint8_t* frame, int level);
