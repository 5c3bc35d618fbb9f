// Script-timed movies and the movie background.
#pragma once
#include <cstdint>

// Records stored byte for byte in save files.
struct TempMovieRecordData {
  uint8_t Active;
  uint8_t Bytes[43];
};
static_assert(sizeof(TempMovieRecordData) == 44);
struct MovieBackgroundRecordData {
  int32_t Kind;
  uint8_t Bytes[96];
};
static_assert(sizeof(MovieBackgroundRecordData) == 100);

inline TempMovieRecordData TempMovieRecord{};
inline MovieBackgroundRecordData MovieBackgroundRecord{};

void TickTempMovieLoop();
