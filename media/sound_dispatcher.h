// The one sound dispatcher: music, effects, voices and the interface sounds by code.
#pragma once
#include <cstdint>

// Dispatcher codes named by their callers.
constexpr int32_t kSoundMusic = 0;
constexpr int32_t kSoundEffect = 1;           // rotating effect buffers
constexpr int32_t kSoundMenuEffect = 5;
constexpr int32_t kSoundMainEffect = 6;
constexpr int32_t kSoundMenuEffectOnce = 0x1000;
constexpr int32_t kSoundHover = 0x10000;      // system effect 0
constexpr int32_t kSoundChoose = 0x20000;     // system effect 1
constexpr int32_t kSoundSystem2 = 0x40000;
constexpr int32_t kSoundCustomMenu0 = 0x80000;
constexpr int32_t kSoundCustomMenu1 = 0x100000;
constexpr int32_t kSoundRepeatedEffect = 0x01000000;  // + repeat count
constexpr int32_t kSoundCharacterVoice = 0x10000000;  // + character
// The voice settings of numbered voices from code 101 up.
constexpr int kSharedVoiceGroup = 20;

// True, or false after a missing-archive error (QuitRequested set, message shown).
bool PlaySoundByCode(int32_t code, int32_t number);

// Once per logic turn: the music fade and stop, then the random effects.
void TickBgmFade();
void TickRandomSe();
void StartBgmFadeClock();
int32_t GetSeRotationIndex();
void ForgetLastVoice();
void ForgetLastCharacterVoice();
// The fixed voice channel (0-2), or the file or character of the last voice.
int32_t CurrentFixedVoiceChannel();
void SetCurrentFixedVoiceChannel(int32_t channel);
// The rotation index back to 0 (device creation).
void ResetSeRotation();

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
