// The animation slots: five frame animations over the scene.
#pragma once
#include <cstdint>

#include "state/scene_state.h"

// One step of the slots, once a turn.
bool TickAnimeObjects();
// The five slots cleared whole.
void ClearAnimeObjects();
// Definition keywords: SetFrame (a0-a7: x, y, width, height, source x, source y,
// duration, frame) and SetFile (a0 raw frame, a1 duration, a2 frame) of a slot.
void SetAnimeFrame(int slot, const int32_t* a);
void SetAnimeFile(int slot, const int32_t* a);
// The slot of a number, or null outside 0-4.
AnimeObjectRecord* AnimeSlot(int slot);
// The random hold after a pass: 32 to 3032 ms.
int32_t RandomAnimeHold();
