// Stand-ins for the pieces the input handlers call that are not built yet: each does
// nothing, except that the option, save and load screens close again on a click.
#include "input/pointer_stubs.h"

#include "core/game_state.h"
#include "input/system_commands.h"
#include "scene/message_text.h"

namespace {
int32_t g_save_menu_opener = 0;

// The stand-in screens close on any click and give the game back as it was.
void CloseStandInOptionScreen() {
  GameMode = OptionReturn.Mode;
  CurrentTransition = OptionReturn.Transition;
  ScriptRuns = uint8_t(OptionReturn.ScriptRuns);
  HistoryCursor = OptionReturn.HistoryCursor;
}
}  // namespace

void UpdateCaptionBarHover(int, int) {}

bool OpenOptionScreen() { return true; }
void HoverOptionScreen(int, int) {}
bool ClickOptionScreen(int, int) {
  CloseStandInOptionScreen();
  return true;
}
bool CancelOptionScreen() {
  CloseStandInOptionScreen();
  return true;
}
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
bool IsBacklogEnabled() { return false; }
bool OpenBacklog() { return false; }
bool CloseBacklog() { return true; }
void HoverBacklog(int, int, float) {}
void ClickBacklog(int, int, float) {}
bool HoverProcessMenu(int, int) { return false; }
bool ClickProcessMenu(int, int) { return true; }
void HoverCustomMenu(int, int) {}
void ClickCustomMenu(int, int) {}
void HoverSystemMenu(int, int) {}
void ClickSystemMenu(int, int) {}
bool CancelSystemMenu() { return true; }
void RunSoundSettingsDialog(int) {}

