// The view mode's record: the scanned stretch of numbered views of an extras gallery.
#pragma once
#include <cstdint>

constexpr int kViewCount = 32;

struct ViewModeStateRecord {
  uint8_t ViewOn;         // a scanned stretch is in force
  int32_t ViewSteps;      // views stepped forward so far
  int32_t UnlockedViews;  // views the player may step through
  int32_t CurrentView;
  uint8_t ViewMarks[kViewCount];
  const char* ViewPositions[kViewCount];  // the ';' of each view's View statement
};
inline ViewModeStateRecord ViewModeState{};
