/*
 * Loads a masked text archive into one heap buffer and finds its entries by number.
 * LoadTextArchive reads and unmasks the bytes, ScanTextDirectory looks for the terminator in them,
 * and FindTextEntry uses that result to turn an entry number into a position. A scan result is
 * valid only for the bytes it was made from. The caller owns the buffer until FreeTextArchive.
 */
#include "script/text_archive.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/format_keys.h"
#include "platform/files.h"

// The subtraction wraps in 8 bits, so offsets 0 and 256 get the same mask.
uint8_t TextArchiveMaskAt(size_t i) { return uint8_t(kTextArchiveMask - uint8_t(i)); }

void UnmaskTextArchive(uint8_t* bytes, size_t size) {
  // The mask repeats every 256 bytes.
  alignas(32) uint8_t pattern[256];
  for (int j = 0; j < 256; ++j) pattern[j] = TextArchiveMaskAt(size_t(j));
  size_t i = 0;
  // Each block starts at a multiple of 256, so j alone picks the mask byte. The first byte must
  // therefore be file offset 0.
  for (; i + 256 <= size; i += 256) {
    uint8_t* block = bytes + i;
    for (int j = 0; j < 256; ++j) block[j] ^= pattern[j];
  }
  for (; i < size; ++i) bytes[i] ^= pattern[i & 255];
}

namespace {
TextArchiveBytes Allocate(size_t size) {
  char* bytes = static_cast<char*>(std::malloc(size + 1));
  if (bytes) bytes[size] = 0;
  return {bytes, bytes ? size : 0};
}
}  // namespace

TextArchiveStatus LoadTextArchive(const std::string& path, TextArchiveBytes* out) {
  *out = {nullptr, 0};
  const int64_t listed = FileSize(path);
  // Chosen before opening, so a failed open, allocation or read reports the same status.
  const TextArchiveStatus failure = listed > 0 ? TextArchiveStatus::Unreadable : TextArchiveStatus::MissingFile;
  FILE* f = OpenFile(path, "rb");
  if (!f) return failure;
  TextArchiveBytes a = Allocate(listed > 0 ? size_t(listed) : 0);
  if (!a.Bytes) {
    std::fclose(f);
    return failure;
  }
  // A file that shrank since the listing is taken as far as it reads.
  a.Size = std::fread(a.Bytes, 1, a.Size, f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    std::free(a.Bytes);
    return failure;
  }
  // Moves the end mark to the bytes really read. Unmasking stops before it, so it stays zero.
  a.Bytes[a.Size] = 0;
  UnmaskTextArchive(reinterpret_cast<uint8_t*>(a.Bytes), a.Size);
  *out = a;
  return TextArchiveStatus::Loaded;
}

TextArchiveBytes CopyTextArchive(const char* bytes, size_t size) {
  TextArchiveBytes a = Allocate(size);
  if (a.Bytes && size) std::memcpy(a.Bytes, bytes, size);
  return a;
}

void FreeTextArchive(TextArchiveBytes* archive) {
  std::free(archive->Bytes);
  *archive = {nullptr, 0};
}

// Highest digit first: 0000001a gives 1 * 16 + 10 = 26. Eight digits just fill 32 bits, and
// *offset is untouched on failure.
bool ReadDirectoryOffset(const char* record, uint32_t* offset) {
  uint32_t v = 0;
  for (int k = 8; k < 16; ++k) {
    const char c = record[k];
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
    else if (c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
    else return false;
    v = v * 16 + digit;
  }
  *offset = v;
  return true;
}

bool IsDirectoryEnd(const char* record) { return std::memcmp(record + 8, "ffffffff", 8) == 0; }

// A partial last record is ignored. A terminator in record 3 gives EntryCount 3 and Body 64.
TextDirectory ScanTextDirectory(const char* bytes, size_t size) {
  const size_t records = size / kDirectoryRecordSize;
  for (size_t i = 0; i < records && i < size_t(INT32_MAX); ++i)
    if (IsDirectoryEnd(bytes + i * kDirectoryRecordSize)) return {int32_t(i), (i + 1) * kDirectoryRecordSize, true};
  return {0, 0, false};
}

bool FindTextEntry(const char* bytes, size_t size, const TextDirectory& dir, int n, size_t* start) {
  if (!dir.Ended || n < 0 || n >= dir.EntryCount) return false;
  uint32_t offset = 0;
  if (!ReadDirectoryOffset(bytes + size_t(n) * kDirectoryRecordSize, &offset)) return false;
  // An offset equal to the remaining size passes and gives a start at the very end of the archive.
  if (offset > size - dir.Body) return false;
  *start = dir.Body + offset;
  return true;
}
