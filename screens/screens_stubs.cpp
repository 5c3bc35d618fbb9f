// Stand-ins for menu screens that are not built yet. A screen that is not built
// leaves FrameBuffer as it stands.
#include "screens/change_menu.h"
#include "screens/chart.h"
#include "screens/custom_menu.h"
#include "screens/process_menu.h"
#include "screens/screen_definition.h"
#include "screens/sound_dialogs.h"
#include "screens/system_menu.h"

void DrawChart() {}
// Stand-ins until the chart and the custom menu read their definitions.
bool LoadChartDefinition(int) { return true; }
bool LoadCustomMenuDefinition(int) { return true; }
void DrawSystemMenu() {}
void DrawCustomMenu() {}
void DrawProcessMenu() {}
void FreeChangeMenu() {}
bool LoadProcessMenuDefinition(int) { return true; }
bool LoadSystemMenuDefinition(int) { return true; }
bool AnimateSystemMenu() { return true; }
