// Script flow commands.
#pragma once
#include <cstdint>

// Set by System_Lock: the bar buttons and the history voice do nothing.
inline uint8_t SystemLocked = 0;
