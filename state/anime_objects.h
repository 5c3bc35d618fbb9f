// The five animation slots of the scene.
#pragma once
#include <cstdint>

struct AnimeFrameRecord {
  int32_t SourceX, SourceY, X, Y, Width, Height;
  int32_t Duration;  // ms
  int32_t Reserved;
  int32_t RawFrame;  // frame number in the raw-frame file (the disk modes)
};
constexpr int kAnimeFrames = 32;
struct AnimeObjectRecord {
  int32_t CurrentFrame;
  int32_t LastChange;  // ms
  int32_t Block;       // the definition block that filled the frames
  int32_t Mode;        // bits; 0 inactive
  int32_t HoldTime;    // ms
  int32_t LastFrame;
  AnimeFrameRecord Frames[kAnimeFrames];
};
static_assert(sizeof(AnimeObjectRecord) == 1176);
constexpr int kAnimeObjectCount = 5;
inline AnimeObjectRecord AnimeObject[kAnimeObjectCount] = {};
