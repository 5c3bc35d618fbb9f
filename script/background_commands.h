// The background and screen-effect commands: their shared state and the random pick.
#pragma once
#include <cstdint>
#include "state/script_state.h"

// A random picture of first .. first + count - 1 (at most 32): filter 0 any (not the one
// shown), 1 those whose flag (offset + k) is set, t >= 2 those unlocked in bank t - 2.
// -1 when there is no candidate.
int32_t PickRandomBackground(int32_t filter, int32_t first, int32_t offset, int32_t count);
