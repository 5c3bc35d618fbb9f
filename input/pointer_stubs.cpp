// Stand-ins for the pieces the input handlers call that are not built yet: each does
// nothing.
#include "input/pointer_stubs.h"

void HoverChangeMenu(int, int) {}
bool ClickChangeMenu(int, int) { return false; }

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

