// The frame update of each logic turn and the game-state reset.
#pragma once
#include <cstdint>
#include "state/scene_state.h"

void UpdateScene();
void ResetGameState();
// The reset kept for the script: the flags, counters, message history and movies stay.
void ReleaseGameState();
// A click while the text is being revealed or a window text effect runs: true.
bool FinishTextOnClick();


