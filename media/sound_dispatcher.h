// The one sound dispatcher: music, effects, voices and the interface sounds by code.
#pragma once
#include <cstdint>
#include "state/sound_state.h"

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
void ForgetLastVoice();
void ForgetLastCharacterVoice();


