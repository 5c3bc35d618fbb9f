// The view mode of the extras.
#pragma once
#include <cstdint>
#include "state/script_state.h"

// Back to the previous recorded view (the wheel turned away from the user in mode 23);
// false when there is none.
bool StepViewBack(int unused);
// The fast run to the end of a view stretch.
bool RunViewSkip();
// On to the next recorded view; false when there is none.
bool StepViewForward();
