// Stand-ins for menu screens that are not built yet. A screen that is not built
// leaves FrameBuffer as it stands.
#include "screens/backlog.h"
#include "screens/chart.h"
#include "screens/custom_menu.h"
#include "screens/option_screen.h"
#include "screens/process_menu.h"
#include "screens/save_menu.h"
#include "screens/screen_definition.h"
#include "screens/sound_dialogs.h"
#include "screens/system_menu.h"
#include "screens/window_color.h"

void DrawChart() {}
// Stand-ins until the chart and the custom menu read their definitions.
bool LoadChartDefinition(int) { return true; }
bool LoadCustomMenuDefinition(int) { return true; }
void DrawSystemMenu() {}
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
void ApplyWindowColor() {}
void SetSaveMenuFontColor(int, int, int) {}
void RequestOptionScreen(int) {}
void SetupSaveMenu(int, int) {}
bool LoadProcessMenuDefinition(int) { return true; }
bool LoadSystemMenuDefinition(int) { return true; }
bool AnimateSystemMenu() { return true; }
void SetupBacklog(int, int, int, int, int) {}
