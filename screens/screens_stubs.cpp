// Stand-ins for menu screens that are not built yet. A screen that is not built
// leaves FrameBuffer as it stands.
#include "screens/change_menu.h"
#include "screens/screen_definition.h"
#include "screens/sound_dialogs.h"

void FreeChangeMenu() {}
