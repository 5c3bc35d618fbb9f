// Stand-ins for the pieces the frame update, the reset and the background commands call
// before their own subsystems exist.
#include <cstring>

#include "scene/characters.h"
#include "screens/change_menu.h"

void ClearBackgroundVariant() {}
int SelectBackgroundVariant(int) { return -1; }
