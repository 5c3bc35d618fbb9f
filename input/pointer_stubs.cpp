// Stand-ins for the pieces the input handlers call that are not built yet: each does
// nothing.
#include "input/pointer_stubs.h"

void HoverChangeMenu(int, int) {}
bool ClickChangeMenu(int, int) { return false; }


