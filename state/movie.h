// The records of script-timed movies and the movie background.
#pragma once
#include <cstdint>

// Records stored byte for byte in save files.
struct TempMovieRecordData {
  uint8_t Active;       // the movie-script loop or a one-shot movie is in force
  uint8_t Reserved[3];
  int32_t KeptScript;
  int32_t KeptCount;
  int32_t ShotCount;    // one-shot pass counter
  int32_t ShotLimit;    // one-shot pass or turn limit
  int32_t LoopLimit;    // 0 = endless
  int32_t LoopsDone;
  int32_t StepTick;
  int32_t StepTicks;
  int32_t LoopStart;    // offset of the loop start in the active script set
  int32_t ReturnFrame;
};
static_assert(sizeof(TempMovieRecordData) == 44);
struct MovieBackgroundRecordData {
  uint8_t Kind;            // 0 plain, 1 picture-sequence movie prepared, 2 random clip list
  uint8_t ClipCount[2];    // base-255 pair
  uint8_t ClipPasses[2];   // base-255 pair
  uint8_t Reserved0[5];
  uint8_t ClipTable[20];   // ten sequence numbers, high byte first
  uint8_t Reserved1[18];
  char FileName[48];
  int32_t Sequence;
};
static_assert(sizeof(MovieBackgroundRecordData) == 100);

inline TempMovieRecordData TempMovieRecord{};
inline MovieBackgroundRecordData MovieBackgroundRecord{};

// The random clip cycle (memory only).
struct ClipCycleRecord {
  const char* ClipStart;
  int32_t ClipPasses;
  int32_t ClipCounter;
  int32_t ClipCount;
  uint8_t SelectActive;
};
inline ClipCycleRecord ClipCycle{};

// The movie record's end time of a timed movie wait (its Rate field).
inline uint32_t MovieEndTime = 0;
// 1 while the script waits for the end of the file movie that StartMovie started; a movie
// started without that wait ends without letting the script go on.
inline uint8_t MovieWaitsForEnd = 0;

// The path of the last movie file or archive loaded.
inline char LastMoviePath[256] = {};
// The group MovieScript_Randmize last chose, by slot.
constexpr int kRandmizeSlots = 10;
inline int32_t RandmizeHistory[kRandmizeSlots] = {};
// The segment MovieScript_EndLoop last chose.
inline int32_t LastMovieSegment = 0;
// While set, movie starts are refused.
inline uint8_t DisplayRestorePending = 0;

// The movie players' switches: frames into the background (copy mode), the loop of the
// file and memory movies, the watch's run flag, the texture format and the file movie's
// clear rectangle.
struct MovieWatchStateRecord {
  uint8_t CopyMode;
  uint8_t Loop;
  uint8_t Running;
  uint8_t Reserved;
  int32_t TextureFormat;
  int32_t ClearRows;
  int32_t ClearColumns;
};
inline MovieWatchStateRecord MovieWatchState{};
