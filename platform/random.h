// The classic linear congruential generator of the C runtime the games were made with:
// state = state * 214013 + 2531011, result bits 16..30 (0 to 32767).
#pragma once
#include <cstdint>

void SeedRandom(uint32_t seed);
// 0 to 32767. Safe from any thread.
int Random15();
