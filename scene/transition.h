// The transition table.
#pragma once
#include <cstdint>

struct TransitionRecord {
  int32_t X, Y, Width, Height;
  int32_t SourceX, SourceY;
  int32_t Level;  // 0..255
  int32_t Id;
  int32_t State;  // bits
  int32_t Rate;
};
static_assert(sizeof(TransitionRecord) == 40);

constexpr int kTransitionCount = 64;
constexpr int kOverlayTransitionCount = 32;
inline TransitionRecord TransitionTable[kTransitionCount] = {};
inline TransitionRecord OverlayTransitionTable[kOverlayTransitionCount] = {};

// Background record state bits of script-timed movies.
constexpr int32_t kStateLoopingMovie = 0x800;
constexpr int32_t kStateOneShotMovie = 0x1000;

// Brings the running transition to its end state at once.
void SkipTransition();
