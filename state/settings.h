// The player's settings, kept in data\System.odn, and the run-time sound state beside them.
#pragma once
#include <cstdint>

constexpr int kVoiceSettingCount = 29;

// Levels 0..20 and on/off switches, and the run-time music and auto-mode state.
struct SoundSettingsRecord {
  uint8_t MusicOn;
  uint8_t EffectsOn;
  uint8_t VoiceOn[kVoiceSettingCount];
  uint8_t Reserved;
  int32_t MusicLevel;
  int32_t EffectLevel;
  int32_t VoiceLevel[kVoiceSettingCount];
  int32_t BgmFadeState;        // bit 0: the music fades out; bit 1: it stops at the next turn
  uint32_t BgmFadeStart;       // clock time the fade started (0 = none)
  int32_t BgmFadeDuration;     // ms
  int32_t BgmFadeVolume;       // the volume the fade set last
  uint32_t AutoWaitEnd;        // auto mode waits for the voice until this time
  uint32_t AutoDelayStart;     // the page became complete (auto mode counts its delay from here; 0 none)
};
static_assert(sizeof(SoundSettingsRecord) == 180);

// Background effects and background voices: level and switch of each family.
struct BgsSettingsRecord {
  int32_t EffectLevel;
  int32_t EffectOn;
  int32_t VoiceLevel;
  int32_t VoiceOn;
};
static_assert(sizeof(BgsSettingsRecord) == 16);

inline SoundSettingsRecord SoundSettings{};
inline BgsSettingsRecord BgsSettings{};

inline uint8_t FullScreen = 0;
inline uint8_t AltTabAllowed = 1;
inline int32_t AutoSpeed = 1;
inline int32_t ReadTextMode = 1;
inline int32_t TextSpeed = 2;
// 1 = every running transition is jumped to its end each turn.
inline int32_t EffectsSimple = 0;
// 1 = skip and fast-forward stop at messages not yet read.
inline uint8_t SkipReadOnly = 0;
inline uint8_t AutoWaitVoice = 1;
inline uint8_t VoiceContinue = 1;
inline uint8_t ModeFlag = 1;
inline uint8_t TextShadow = 1;
inline uint8_t MovieHideMenu = 0;
inline uint8_t MovieRepeat = 1;
// Set once SetOptionSetup has prepared the option screen.
inline uint8_t OptionScreenSetUp = 0;
inline int32_t QuickSavePresent = 0;
inline int32_t FullLogEnabled = 0;
