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

// The post-effects: the phase of the last four-way shake frame.
inline int32_t LastShakePhase = 0;

// The object part's pictures (rows bottom-up) and the size they were allocated at.
inline uint8_t* ObjectPartImage = nullptr;
inline uint8_t* ObjectPartMask = nullptr;
inline int32_t ObjectPartWidth = 0;
inline int32_t ObjectPartHeight = 0;

// The eight pictures of SetSpriteEx and their size.
constexpr int kSpriteExCount = 8;
inline uint8_t* SpriteExImages[kSpriteExCount] = {};
inline int32_t SpriteExWidth = 0;
inline int32_t SpriteExHeight = 0;

// The animation slots: frames of the parts sheet or raw frames from disk.
constexpr int kAnimeObjectCount = 5;
constexpr int kAnimeFrameCount = 32;
struct AnimeFrame {
  int32_t SourceX, SourceY;  // the piece in the parts sheet
  int32_t X, Y;              // its place on screen
  int32_t Width, Height;
  int32_t Duration;          // ms
  int32_t Reserved;
  int32_t RawFrame;          // the raw frame of the disk modes
};
struct AnimeObjectRecord {
  int32_t Current;
  int32_t LastChange;
  int32_t Block;
  int32_t Mode;
  int32_t Hold;
  int32_t LastIndex;
  AnimeFrame Frames[kAnimeFrameCount];
};
static_assert(sizeof(AnimeObjectRecord) == 1176);
inline AnimeObjectRecord AnimeObject[kAnimeObjectCount] = {};
// The picture LoadAnimeBuffer last decoded into WorkBuffer (record 11's Id keeps the menu
// block a load runs again).
inline int32_t AnimeBufferPicture = 0;
