// Compositor routines around the scene: post-effects, the overlay part and the free space.
#pragma once
#include <cstdint>
#include "state/scene_state.h"

// The post-effect of record 12 on the frame (shakes, negative).
bool ApplyScreenEffects();
// The object part of record 23.
bool DrawOverlayPart();


