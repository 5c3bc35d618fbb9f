// Script flow commands: loading and switching scripts, jumps, calls, page ends, fake
// points, the automatic save, skip and system-button locks, and the end of the program.
#pragma once
#include <cstdint>
#include "state/script_state.h"

// The auto delay of a page of n characters at an AutoSpeed setting.
int32_t AutoDelayFor(int32_t characters, int32_t auto_speed);
