// Stand-ins for the pieces the input handlers call that are not built yet: each does
// nothing, except that the save and load screens close again on a click.
#include "input/pointer_stubs.h"

#include "core/game_state.h"
#include "input/system_commands.h"
#include "scene/message_text.h"

namespace {
int32_t g_save_menu_opener = 0;

}  // namespace

void HoverChangeMenu(int, int) {}
bool ClickChangeMenu(int, int) { return false; }

bool LoadSaveMenuDefinition(int, int opener_mode) {
  g_save_menu_opener = opener_mode;
  return true;
}
int GetSaveMenuDefinition() { return 0; }
int GetLoadMenuDefinition() { return 0; }
void HoverSaveMenu(int, int) {}
void ClickSaveMenu(int, int) { GameMode = g_save_menu_opener; }
void CancelSaveMenu() { GameMode = g_save_menu_opener; }
void HoverChart(int, int) {}
void ClickChart(int, int, int) {}
void HoverChartExit(int, int) {}
void LeaveChart(int, int, int) {}
bool HoverProcessMenu(int, int) { return false; }
bool ClickProcessMenu(int, int) { return true; }
void HoverCustomMenu(int, int) {}
void ClickCustomMenu(int, int) {}
void HoverSystemMenu(int, int) {}
void ClickSystemMenu(int, int) {}
bool CancelSystemMenu() { return true; }

