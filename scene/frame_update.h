// The frame update of each logic turn and the game-state reset.
#pragma once

void UpdateScene();
void ResetGameState();
// The reset kept for the script: the flags, counters, message history and movies stay.
void ReleaseGameState();
