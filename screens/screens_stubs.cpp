// Stand-ins for menu screens that are not built yet. A screen that is not built
// leaves FrameBuffer as it stands.
#include "screens/change_menu.h"
#include "screens/custom_menu.h"
#include "screens/process_menu.h"
#include "screens/screen_definition.h"
#include "screens/sound_dialogs.h"

// Stand-in until the custom menu reads its definition.
bool LoadCustomMenuDefinition(int) { return true; }
void DrawCustomMenu() {}
void DrawProcessMenu() {}
void FreeChangeMenu() {}
bool LoadProcessMenuDefinition(int) { return true; }
