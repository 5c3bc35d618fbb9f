// The sound device and its buffers: music, voice, effects, the decode threads, levels.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/audio.h"

bool CreateSoundDevice();
void ShutdownSound();

// The buffers (empty when not loaded). Logic thread only.
inline SoundBufferRef BgmBuffer;
inline SoundBufferRef VoiceBuffer;
// 0 is also MainSeBuffer.
inline SoundBufferRef RotatingSeBuffers[4];
inline SoundBufferRef& MainSeBuffer = RotatingSeBuffers[0];
// The rotating buffer the next effect goes to (0-3).
int32_t GetSeRotationIndex();
// The rotation index back to 0 (device creation).
void ResetSeRotation();
// The rotation index on to the next buffer.
void AdvanceSeRotation();
inline SoundBufferRef MenuSeBuffer;
inline SoundBufferRef SelectSeBuffer;
inline SoundBufferRef SystemSeBuffers[3];
inline SoundBufferRef CustomMenuSeBuffers[2];

// Run flags: 1 = keep decoding. SoundRunFlag is shared by the voice and effect threads.
inline std::atomic<uint8_t> BgmRunFlag{1};
inline std::atomic<uint8_t> SoundRunFlag{1};
inline std::atomic<uint8_t> SoundLineRunFlags[5] = {1, 1, 1, 1, 1};

// Which request filled VoiceBuffer, so that a replay plays that voice and no other.
struct VoiceOriginRecord {
  int32_t Kind;  // 0 none, 1 fixed channel, 2 numbered voice, 3 character voice
  int32_t File;  // the channel, file or character
  int32_t Entry;
};
inline VoiceOriginRecord VoiceBufferOrigin{};

// Volumes in hundredths of a decibel.
constexpr int32_t kVolumeOff = -10000;
inline int32_t MusicVolumeOf(int32_t level) { return (level - 20) * 150; }
inline int32_t EffectVolumeOf(int32_t level) { return (level - 20) * 150; }
inline int32_t VoiceVolumeOf(int32_t level) { return (level - 20) * 100; }

// Loaders. Each closes the file it is given.
void PlayBgm(int32_t entry, int32_t volume);
void StopBgmPlayback();
void PlayVoice(int32_t entry, FILE* file, int32_t volume);
SoundBufferRef CreateSeBuffer(int32_t entry, FILE* file, int32_t volume, SoundBufferRef old_buffer, int slot);
SoundBufferRef LoadSoundLineStream(int32_t entry, FILE* file, int32_t volume, int line);
SoundBufferRef LoadPcmSoundBuffer(int32_t entry, FILE* file);
// The effect of Ogg entry `entry` decoded and repeated `repeat` times.
SoundBufferRef LoadRepeatedPcmSe(int32_t entry, FILE* file, int32_t repeat);
void DecodeSoundLineRest(int line, const SoundBufferRef& buffer);

// Stops buffers by bit: 1 voice, 2 main effect, 4/8/0x20 rotating effects 1-3,
// 0x40 menu effect, 0x10 main effect silenced.
void StopSounds(uint32_t mask);
void ApplySoundLevel(int32_t kind, int32_t level);
void SetBgmBufferVolume(int32_t value);
void ReplayMainSe();
void ReplaySelectSe();
void LoadSelectSe();
void LoadSystemSes(int32_t a, int32_t b, int32_t c);
void LoadCustomMenuSes(int32_t a, int32_t b);

// Opens a sound file that a script or a channel names, read-only. A file that does not
// open is reported on stderr for `channel`; the caller's channel then stays silent.
FILE* OpenChannelSoundFile(const std::string& path_sjis, const char* channel);
// Stops a buffer and drops the reference.
void ReleaseSoundBuffer(SoundBufferRef& buffer);
// The pan of mono effects, voices and lines from the current message's voice argument.
int32_t PanFromVoiceArgument(int32_t argument);
// The largest repeat count of the repeated effect; others play once.
constexpr int32_t kMaxSeRepeat = 1000;
// Waits for every decoding thread to end (tests; teardown does it too).
void WaitSoundDecoding();
