// Stand-ins for input pieces that are not built yet.
#include "core/game_state.h"
#include "input/confirm_box.h"

// The save and load screen's slot actions: the screen is not built yet.
void SaveToSlotFromMenu(int) {}
void LoadFromSlotFromMenu(int) {}
