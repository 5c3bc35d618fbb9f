// Background effects and background voices: five looping slots of each, their test
// samples and the channel-command dispatcher.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/audio.h"
#include "state/settings.h"
#include "state/sound_state.h"

// The slots' buffers (empty when not loaded). Logic thread only.
inline SoundBufferRef BgseBuffers[kBackgroundSlotCount];
inline SoundBufferRef BgcvBuffers[kBackgroundSlotCount];
inline SoundBufferRef BgseTestBuffer;
inline SoundBufferRef BgcvTestBuffer;

// BackgroundSoundCommand codes.
constexpr int32_t kBgsLoadEffect = 0;
constexpr int32_t kBgsLoadVoice = 1;
constexpr int32_t kBgsStopEffect = 10;
constexpr int32_t kBgsStopVoice = 20;
constexpr int32_t kBgsStopEffects = 100;
constexpr int32_t kBgsStopVoices = 200;
constexpr int32_t kBgsLoadEffectSample = 1000;
constexpr int32_t kBgsLoadVoiceSample = 2000;
constexpr int32_t kBgsPlayEffectSample = 4000;
constexpr int32_t kBgsPlayVoiceSample = 8000;
constexpr int32_t kBgsStopEffectSample = 10000;
constexpr int32_t kBgsStopVoiceSample = 20000;

// Volumes: background effects at load and play; background voices at load and at play.
inline int32_t BgseVolume() { return (BgsSettings.EffectLevel - 20) * 150; }
inline int32_t BgcvLoadVolume() { return (BgsSettings.VoiceLevel - 20) * 100; }
inline int32_t BgcvPlayVolume() { return (BgsSettings.VoiceLevel - 20) * 150; }

// The channel-command dispatcher of background effects and voices (codes above). True.
bool BackgroundSoundCommand(int32_t number, int32_t code, int32_t slot);
// Background effects and background voices paused (false) or resumed (true): the slots
// with a buffer, a non-zero entry and the script's playing mark.
void PauseResumeBgse(bool resume);
void PauseResumeBgcv(bool resume);
// kind 0 background effect, 1 background voice: the play volume, and looping play while
// the family is on.
void PlayBackgroundSound(int32_t slot, int32_t kind);
// Loads background-voice slot `slot` from entry `number` of a sound archive the script names.
void LoadBgcvFromFile(const std::string& file_sjis, int32_t number, int32_t slot);
// Loads a background-voice slot from an open archive (closed here), decoding it whole.
void LoadBgcvBuffer(FILE* file, int32_t number, int32_t volume, int32_t slot);
// The rest of a background voice's decoding, while SoundRunFlag stays set.
void DecodeBgcvRest(const SoundBufferRef& buffer, int32_t slot);
// Every background buffer and test sample released (teardown).
void ReleaseBackgroundSounds();
