// The sound archives: Ogg Vorbis entries with their decoded sizes, and raw PCM entries.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

// Eight lowercase hexadecimal digits, most significant first ('a'.. counts c - 87, the
// rest c - 48, so capitals read wrong).
uint32_t ParseSoundHex(const char* digits);
// The raw-PCM archives split at character 64 instead.
uint32_t ParsePcmHex(const char* digits);

struct SoundArchiveEntry {
  uint32_t offset = 0;
  uint32_t pcm_size = 0;  // bytes of decoded PCM
  uint32_t length = 0;    // bytes of the compressed stream
  // The stream followed by kOggSpareBytes zero bytes.
  std::vector<uint8_t> block;
};
// The PCM size an Ogg entry of `length` bytes is taken at its word: 128 bytes of PCM for
// each byte of the stream and 64 KiB more. Vorbis music and tones stay well under it (the
// most compressible tones reach about 75); long digital silence goes far beyond it.
constexpr uint32_t kMaxPcmPerStreamByte = 128;
constexpr uint32_t kPcmSizeAllowance = 65536;
uint64_t MaxPcmSizeOf(uint32_t length);

// The bytes of PCM the stream really decodes to, counted by decoding it, at most `claim`.
uint32_t DecodedPcmSize(const uint8_t* stream, uint32_t length, uint32_t claim);

// Entry i of an open SoundArchive. False (a missing sound) when the index or the stream
// lies outside the file or cannot be read. A PCM size past MaxPcmSizeOf its length (and
// within the sound device's limit) is checked by decoding: the entry then takes what its
// stream gives, with a line on stderr when that is less, and is missing when it gives
// nothing. The file stays open.
bool ReadSoundArchiveEntry(FILE* file, int64_t entry, SoundArchiveEntry* out);

struct PcmArchiveEntry {
  uint32_t offset = 0;
  uint32_t length = 0;
  // The entry `repeat` times in a row, then 24 spare bytes.
  std::vector<uint8_t> block;
};
// Entry i of an open PcmArchive, repeated `repeat` times (1 for a plain entry). False
// when the entry lies outside the file or the repeated size passes `max_bytes`.
bool ReadPcmArchiveEntry(FILE* file, int64_t entry, uint32_t repeat, uint64_t max_bytes, PcmArchiveEntry* out);

// Closes a C stream at the end of a scope.
struct FileCloser {
  FILE* file;
  ~FileCloser() {
    if (file) std::fclose(file);
  }
};
