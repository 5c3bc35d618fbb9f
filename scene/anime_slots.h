// The animation slots: the five animated objects of the scene.
#pragma once

// One step of the animated objects, once a turn.
bool TickAnimeObjects();
// The five objects cleared whole.
void ClearAnimeObjects();
