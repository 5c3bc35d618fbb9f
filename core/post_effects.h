// Compositor routines around the scene: post-effects, the overlay part, the stored parts,
// the bakes into the background and the pictures of the parts commands.
#pragma once
#include <cstdint>
#include "state/scene_state.h"

// The post-effect of record 12 on the frame (shakes, negative).
bool ApplyScreenEffects();
// The object part of record 23.
bool DrawOverlayPart();
// The free part of overlay record 2, from the free space.
void DrawFreePart();
// The eight SetSpriteEx pictures of the screen size.
bool AllocateSpriteExBuffers();
// The free space of w x h pixels (nothing for a size of 0 or less).
bool AllocateFreeSpace(int32_t w, int32_t h);
// The object part's pictures of w x h pixels; false (and none) for a size of 0 or less or
// beyond the largest picture the readers decode.
bool AllocateObjectPart(int32_t w, int32_t h);
// After a saved game is loaded: the object part's and the free part's pictures made anew
// at the sizes records 23 and overlay record 2 hold, and decoded again.
void RestorePartPictures();
// A reduced scene (background, window, name plate, text) into DibBits for a thumbnail.
bool ComposeSaveSnapshot();
// The free space, the object part and the SetSpriteEx pictures freed (teardown).
void FreePartPictures();
