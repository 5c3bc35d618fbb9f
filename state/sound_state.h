// The run-time sound state that saves and other subsystems read.
#pragma once
#include <cstdint>

// The number of the music that plays; 0 = none.
inline int32_t CurrentBgmNo = 0;

// Saved byte for byte.
struct RandomSeListRecord {
  int32_t Numbers[10];
  int32_t Interval;  // turns
  int32_t Count;
  int32_t TurnCounter;
  int32_t Mode;  // random-effect mode
};
static_assert(sizeof(RandomSeListRecord) == 56);
inline RandomSeListRecord RandomSeList{};

// BgmFadeState bits (SoundSettings).
constexpr int32_t kBgmFading = 1;
constexpr int32_t kBgmStopNextTurn = 2;

// The voice memories of the replay rule.
struct LastVoiceRecord {
  int32_t Entry;      // numbered voices (codes 7 and up); -1 after ForgetLastVoice
  int32_t File;
  int32_t CharacterEntry;  // character voices; 0 after ForgetLastCharacterVoice
  int32_t Character;
  int32_t FixedChannel;
};
inline LastVoiceRecord LastVoice{-1, -1, 0, -1, 0};
// The fixed voice channel (0-2), or the file or character of the last voice.
inline int32_t CurrentFixedVoiceChannel() { return LastVoice.FixedChannel; }
inline void SetCurrentFixedVoiceChannel(int32_t channel) { LastVoice.FixedChannel = channel; }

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

constexpr int kSoundLineCount = 5;
constexpr int kSoundLineCandidates = 32;
constexpr int kSoundLineNameBytes = 48;

// One sound line: candidate samples of one file that the line picks from at random.
struct SoundLineRecord {
  int32_t Candidates[kSoundLineCandidates];  // entry numbers, from slot 0 up
  char Name[kSoundLineNameBytes];            // the file name (cp932, zero-terminated)
  int32_t OneShot;                           // non-zero: a raw-PCM sample plays once
  int32_t Count;                             // candidates; 0 = the line is idle
  uint8_t Kind;                              // 0 Ogg entry of "snd\" + Name, else raw PCM of Name
  int32_t Last;                              // the candidate picked last
};
inline SoundLineRecord SoundLines[kSoundLineCount]{};
