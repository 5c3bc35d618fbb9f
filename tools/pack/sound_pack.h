// The sound archives: Ogg Vorbis entries (encoded from WAV sources or from tone
// descriptions) with their PCM sizes, and raw PCM archives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/pack.h"

// 44.1 kHz 16-bit samples, interleaved when stereo.
struct PcmSound {
  int channels = 1;
  std::vector<int16_t> samples;
  uint32_t PcmBytes() const { return uint32_t(samples.size() * 2); }
};

// One Ogg Vorbis stream of the sound (quality -0.1 .. 1.0). False when the encoder refuses.
// `comment_padding` bytes of comment make the header pages longer (tests of the header phase).
bool EncodeOggVorbis(const PcmSound& pcm, float quality, std::string* out, size_t comment_padding = 0);

struct SoundArchiveSource {
  std::string ogg;        // the compressed stream ("" for an empty entry)
  uint32_t pcm_size = 0;  // bytes of decoded PCM
};
// The index (offset, PCM size, reserved; one record more than entries) and the streams.
std::string BuildSoundArchive(const std::vector<SoundArchiveSource>& entries);
// The index (offset, reserved; one record more than entries) and the raw entries.
std::string BuildPcmArchive(const std::vector<std::string>& entries);

// A WAV (or any libsndfile) source at 44.1 kHz, converted to the channel count.
bool ReadSoundSource(const std::string& path, int channels, PcmSound* out, std::string* error);
// A tone description: lines "length SECONDS", "tone START DURATION AMP FREQ [FREQ ...]",
// "noise START DURATION AMP", "sweep START DURATION AMP FROM TO"; '#' starts a comment.
bool SynthesizeTones(const std::string& text, int channels, PcmSound* out, std::string* error);

// sounds/ogg/ARCHIVE/N.wav|N.tone -> Ogg SoundArchive ARCHIVE (a path in the game folder,
// such as data04.odn or snd/data00.odn); sounds/pcm/ARCHIVE/N.wav|N.tone -> raw PCM archive.
// data05.odn (the music) is stereo, every other archive mono.
bool PackSounds(PackContext& ctx);
