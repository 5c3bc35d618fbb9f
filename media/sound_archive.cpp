/*
 * Loads one archive entry into memory through a C stream that the caller opens and closes. Both
 * readers take an entry's start from its directory record and its end from the start in the next
 * record, check that span against the file size, then read the bytes into a zero-filled block with
 * spare room behind them. The output struct is filled along the way, so it counts only after a
 * true result.
 */
#include "media/sound_archive.h"

#include <climits>
#include <cstring>
#include <new>

#include "media/ogg_decoder.h"
#include "platform/audio.h"
#include "platform/failure_log.h"

namespace {
int64_t StreamSize(FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(f);
  return size < 0 ? -1 : int64_t(size);
}

bool ReadAt(FILE* f, int64_t at, void* dst, size_t n) {
  // fseek takes a long, which is 32 bits on some platforms, so a larger offset is refused rather
  // than cut short by the cast.
  if (at < 0 || at > int64_t(LONG_MAX)) return false;
  if (std::fseek(f, long(at), SEEK_SET) != 0) return false;
  return std::fread(dst, 1, n, f) == n;
}
bool EntryFault(FILE* f, int64_t entry, const char* what) {
  ReportFailure(f, "sound entry " + std::to_string(entry) + " " + what);
  return false;
}

// Why the span [offset, next) of a file of `size` bytes cannot be read, or null.
const char* SpanFault(uint32_t offset, uint32_t next, int64_t size) {
  if (next < offset) return "is damaged: it ends before it starts";
  if (int64_t(next) > size) return "runs past the archive's end";
  return nullptr;
}
}  // namespace

// Exactly eight characters are read, with no terminator needed and no check that they are digits:
// "000001f4" gives 500.
uint32_t ParseSoundHex(const char* d) {
  uint32_t v = 0;
  for (int i = 0; i < 8; ++i) {
    const int c = static_cast<unsigned char>(d[i]);
    v = v * 16 + uint32_t(c >= 'a' ? c - 87 : c - 48);
  }
  return v;
}

uint32_t ParsePcmHex(const char* d) {
  uint32_t v = 0;
  for (int i = 0; i < 8; ++i) {
    const int c = static_cast<unsigned char>(d[i]);
    v = v * 16 + uint32_t(c > 64 ? c - 87 : c - 48);
  }
  return v;
}

// Multiplied in 64 bits, because 128 times a length of 32 MiB already passes 32 bits. A 1000-byte
// stream gets 128000 + 65536 = 193536 bytes.
uint64_t MaxPcmSizeOf(uint32_t length) { return uint64_t(length) * kMaxPcmPerStreamByte + kPcmSizeAllowance; }

bool ReadSoundArchiveEntry(FILE* file, int64_t entry, SoundArchiveEntry* out) {
  if (!file || entry < 0) return false;
  const int64_t size = StreamSize(file);
  // Records are 24 bytes each after an 8-byte head. Entry 2 starts at 56, and the 32 bytes read
  // there reach into entry 3's offset, so the last sound needs a record behind it too.
  const int64_t at = 8 + 24 * entry;
  char index[32];
  if (size < 0 || at + 32 > size || !ReadAt(file, at, index, sizeof index))
    return EntryFault(file, entry, "is past the archive's directory");
  // Offset and PCM size of entry i, then entry i+1's offset.
  const uint32_t offset = ParseSoundHex(index);
  const uint32_t pcm_size = ParseSoundHex(index + 8);
  const uint32_t next = ParseSoundHex(index + 24);
  if (const char* fault = SpanFault(offset, next, size)) return EntryFault(file, entry, fault);
  out->offset = offset;
  out->pcm_size = pcm_size;
  out->length = next - offset;
  try {
    out->block.assign(size_t(out->length) + kOggSpareBytes, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (out->length != 0 && !ReadAt(file, offset, out->block.data(), out->length))
    return EntryFault(file, entry, "cannot be read");
  // Sizes past the sound device's own limit stay as they are: no buffer takes them.
  if (pcm_size > MaxPcmSizeOf(out->length) && pcm_size <= kSoundBufferMaxBytes) {
    // A size field is never trusted beyond what its stream can give.
    const uint32_t decoded = DecodedPcmSize(out->block.data(), out->length, pcm_size);
    // Counting stops at the claim, so an equal result means the stream fills the claimed size and
    // the field stands.
    if (decoded < pcm_size) {
      ReportFailure(file, "sound entry " + std::to_string(entry) + ": PCM size " + std::to_string(pcm_size) +
                              ", but its " + std::to_string(out->length) + " bytes of stream give " +
                              std::to_string(decoded));
      if (decoded == 0) return false;
      out->pcm_size = decoded;
    }
  }
  return true;
}

uint32_t DecodedPcmSize(const uint8_t* stream, uint32_t length, uint32_t claim) {
  return CountOggPcmBytes(stream, length, claim);
}

bool ReadPcmArchiveEntry(FILE* file, int64_t entry, uint32_t repeat, uint64_t max_bytes, PcmArchiveEntry* out) {
  if (!file || entry < 0 || repeat == 0) return false;
  const int64_t size = StreamSize(file);
  const int64_t at = 8 + 16 * entry;
  char index[24];
  if (size < 0 || at + 24 > size || !ReadAt(file, at, index, sizeof index))
    return EntryFault(file, entry, "is past the archive's directory");
  const uint32_t offset = ParsePcmHex(index);
  const uint32_t next = ParsePcmHex(index + 16);
  if (const char* fault = SpanFault(offset, next, size)) return EntryFault(file, entry, fault);
  const uint64_t length = next - offset;
  // Both factors fit in 32 bits, so the product cannot wrap before the limit check. With length
  // 1000 and repeat 3 the block takes 3024 bytes and the copies land at 1000 and 2000.
  const uint64_t total = length * repeat;
  if (total > max_bytes) return false;
  out->offset = offset;
  out->length = uint32_t(length);
  try {
    out->block.assign(size_t(total) + 24, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (length && !ReadAt(file, offset, out->block.data(), size_t(length)))
    return EntryFault(file, entry, "cannot be read");
  for (uint32_t r = 1; r < repeat; ++r)
    std::memcpy(out->block.data() + size_t(length) * r, out->block.data(), size_t(length));
  return true;
}
