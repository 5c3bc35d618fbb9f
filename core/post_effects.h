// Compositor routines around the scene: post-effects, the overlay part and the free space.
#pragma once
#include <cstdint>

// The post-effect of record 12 on the frame (shakes, negative).
bool ApplyScreenEffects();
// The object part of record 23.
bool DrawOverlayPart();

// The free-space picture of CreateFreeSpace (rows bottom-up) and its size.
inline uint8_t* FreeSpaceImage = nullptr;
inline uint8_t* FreeSpaceMask = nullptr;
inline int32_t FreeSpaceWidth = 0;
inline int32_t FreeSpaceHeight = 0;
