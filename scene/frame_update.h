// The frame update of each logic turn and the game-state reset.
#pragma once

void UpdateScene();
void ResetGameState();
