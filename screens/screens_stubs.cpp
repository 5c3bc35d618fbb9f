// Stand-ins for menu screens that are not built yet. A screen that is not built
// leaves FrameBuffer as it stands.
#include "screens/backlog.h"
#include "screens/change_menu.h"
#include "screens/custom_menu.h"
#include "screens/option_screen.h"
#include "screens/process_menu.h"
#include "screens/save_menu.h"
#include "screens/screen_definition.h"
#include "screens/sound_dialogs.h"
#include "screens/window_color.h"

// Stand-in until the custom menu reads its definition.
bool LoadCustomMenuDefinition(int) { return true; }
void DrawBacklog() {}
void FreeBacklog() {}
void ScrollBacklog(int) {}
void DrawCustomMenu() {}
void DrawProcessMenu() {}
void DrawSaveMenu() {}
void FreeSaveMenu() {}
void DrawOptionScreen() {}
void FreeOptionImages() {}
void RefreshFileListWindow() {}
void FreeChangeMenu() {}
void ApplyWindowColor() {}
void SetSaveMenuFontColor(int, int, int) {}
void RequestOptionScreen(int) {}
void SetupSaveMenu(int, int) {}
bool LoadProcessMenuDefinition(int) { return true; }
void SetupBacklog(int, int, int, int, int) {}
