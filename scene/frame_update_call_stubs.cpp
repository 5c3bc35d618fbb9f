// Stand-ins for the pieces the frame update, the reset and the background commands call
// before their own subsystems exist.
#include <cstring>

#include "core/baked_objects.h"
#include "scene/anime_slots.h"
#include "scene/characters.h"
#include "screens/change_menu.h"
#include "screens/system_menu.h"

bool BakeScreenOverlay() { return true; }
bool BakeChoiceButtons(int) { return true; }
void ClearBackgroundVariant() {}
int SelectBackgroundVariant(int) { return -1; }
bool StepSystemMenuFade() { return true; }
bool TickAnimeObjects() { return true; }
