// The background and screen-effect commands: their shared state and the random pick.
#pragma once
#include <cstdint>

// The Data00 picture that BackGroundBuffer holds (record 1's Id may be a change-menu
// group instead); -1 when it is not one picture.
inline int32_t BackgroundPictureShown = -1;

// The candidates of the random background commands and their count (scratch).
constexpr int kRandomPickSize = 32;
inline int32_t RandomPickList[kRandomPickSize] = {};
inline int32_t RandomPickCount = 0;

// A random picture of first .. first + count - 1 (at most 32): filter 0 any (not the one
// shown), 1 those whose flag (offset + k) is set, t >= 2 those unlocked in bank t - 2.
// -1 when there is no candidate.
int32_t PickRandomBackground(int32_t filter, int32_t first, int32_t offset, int32_t count);
