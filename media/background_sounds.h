// Background effects and background voices: the slots a save keeps and the dispatcher.
#pragma once
#include <cstdint>
#include <string>

constexpr int kBackgroundSlotCount = 5;

struct BackgroundSoundSlotsRecord {
  int32_t BgseEntry[kBackgroundSlotCount];  // 0 = none
  int32_t BgcvEntry[kBackgroundSlotCount];  // 0 = none
  int32_t Reserved[kBackgroundSlotCount];
  char BgcvFile[kBackgroundSlotCount][255];  // zero-terminated
  uint8_t Reserved2;
  int32_t BgsePlaying[kBackgroundSlotCount];
  int32_t BgcvPlaying[kBackgroundSlotCount];
};
static_assert(sizeof(BackgroundSoundSlotsRecord) == 1376);
inline BackgroundSoundSlotsRecord BackgroundSoundSlots{};

// The channel-command dispatcher of background effects and voices.
bool BackgroundSoundCommand(int32_t number, int32_t code, int32_t slot);
// kind 0 background effect, 1 background voice.
void PlayBackgroundSound(int32_t slot, int32_t kind);
void LoadBgcvFromFile(const std::string& file_sjis, int32_t number, int32_t slot);
