// The shared state of screen effects, the slideshow, timed choices and the free space.
#pragma once
#include <cstdint>

// The negative effect: mode bits, level, rate or step, and its rule picture (0 none).
inline int32_t NegaState = 0;
inline int32_t NegaLevel = 0;
inline int32_t NegaStep = 0;
inline int32_t NegaRulePicture = 0;

// The slideshow steps only while this is 1.
inline uint8_t SlideshowRunning = 0;
// 1 when a slideshow change has just started.
inline uint8_t ScreenEffectActive = 0;

// The time limit of a text choice: flags (1 counting, 2 counting down the last second),
// its start, its limit in ms and the digit on display.
struct ChoiceTimeLimitRecord {
  uint8_t Flags;
  uint32_t StartTime;
  int32_t LimitMs;
  int32_t Digit;
};
inline ChoiceTimeLimitRecord ChoiceTimeLimit{};

// The time the last turn's update took when the transition step cut it short (ms).
inline uint32_t LastFrameUpdateMs = 0;

// The free-space picture of CreateFreeSpace (rows bottom-up) and its size.
inline uint8_t* FreeSpaceImage = nullptr;
inline uint8_t* FreeSpaceMask = nullptr;
inline int32_t FreeSpaceWidth = 0;
inline int32_t FreeSpaceHeight = 0;
