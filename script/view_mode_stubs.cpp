// Stand-in for the view mode, which is not built yet.
#include "script/view_mode.h"

bool StepViewBack(int) { return false; }
bool RunViewSkip() { return true; }
bool StepViewForward() { return true; }
