// The view mode of the extras: a stretch of numbered views stepped forward and back.
#pragma once
#include <cstdint>
#include "state/script_state.h"
#include "state/view_mode.h"

// Scans the stretch ahead of the cursor (which does not move): counts the unlocked views
// along the unlock branches and records where each view starts. Always true.
bool ScanViewMode(int unused);
// Back to the previous recorded view (the wheel turned away from the user in mode 23);
// false when there is none or the page does not wait for a click.
bool StepViewBack(int unused);
// One view further when that stays within the unlocked views; false otherwise.
bool StepViewForward();
void ClearViewMode();
void SetCurrentView(int n);
// The fast run to the end of a view stretch (ViewPrc or EndSkip). Always true.
bool RunViewSkip();
