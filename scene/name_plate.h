// The name plate.
#pragma once
#include <cstdint>

// The picture plate of SetNameSystem.
struct NameWindowSettingsRecord {
  uint8_t Enabled;
  char ArchiveName[64];
  int32_t PlateWidth;
  int32_t PlateHeight;
  int32_t PlateX;
  int32_t PlateY;
};
inline NameWindowSettingsRecord NameWindowSettings{};

void FreeNameWindow();
// Draws the plate and the current name picture into the frame at `level`.
bool DrawNameWindow(uint8_t* frame, int level);
