// The transition table and its stepper.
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

// Transition numbers without a record of their own.
constexpr int32_t kFreePartsTransition = 100;
constexpr int32_t kCharacterMoveTransition = 200;
constexpr int32_t kChartFadeTransition = 32;

// 1 column blinds, 2 row blinds (3: set by one wipe, ended at once).
inline int32_t BlindsMode = 0;

// Speed argument of the fading commands -> Rate (0: shown at once, gives 0).
// Speed 5 (8000) only where a command allows it.
int32_t SpeedTable(int speed, bool allow_speed5 = false);

// Fade level after `elapsed_ms` at `rate`: trunc(e * (rate / 10000)) in single precision.
int32_t LevelAt(int64_t elapsed_ms, int32_t rate);
// The same since TransitionStartTime.
int32_t LevelOf(int32_t rate);

// One step of the transition named by CurrentTransition: 0 none, 1 stepping,
// 2 the rest of this turn's scene update is to be left out.
int StepTransition();
// A click: true when it ended something (the click is then used up).
bool FinishTransitionOnClick();
// Skip mode, the fast-forward and the effects-off option: jumps the transition to its end.
bool SkipTransition();
// Steps one overlay record's fade (bit 2 in, bit 4 out).
bool StepOverlayFade(TransitionRecord& record);
// While transition 100 runs: the free-parts fade of overlay record 2.
bool StepFreePartsTransition();
