// Stand-ins for the pieces the input handlers call that are not built yet: each does
// nothing, except that the option screen closes again on a click.
#include "input/pointer_stubs.h"

#include "core/game_state.h"
#include "input/system_commands.h"
#include "scene/message_text.h"

namespace {
// The stand-in screens close on any click and give the game back as it was.
void CloseStandInOptionScreen() {
  GameMode = OptionReturn.Mode;
  CurrentTransition = OptionReturn.Transition;
  ScriptRuns = uint8_t(OptionReturn.ScriptRuns);
  HistoryCursor = OptionReturn.HistoryCursor;
}
}  // namespace

void UpdateCaptionBarHover(int, int) {}

void HoverChangeMenu(int, int) {}
bool ClickChangeMenu(int, int) { return false; }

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

