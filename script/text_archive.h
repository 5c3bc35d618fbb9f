// The masked text archive (data02.odn, data03.odn, data06.odn): a directory of 16-byte
// records whose bytes 8-15 hold an entry's offset from the start of the body as eight
// lowercase hexadecimal digits, ended by the first record reading ffffffff; then the
// entries back to back. The whole file is XORed by position (core/format_keys.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kDirectoryRecordSize = 16;

// The mask byte of file offset i.
uint8_t TextArchiveMaskAt(size_t i);
// XORs bytes[0, size) with the position mask of offsets [0, size); masking and unmasking are the same.
void UnmaskTextArchive(uint8_t* bytes, size_t size);

// A whole unmasked archive in memory: size bytes and a zero byte after them.
struct TextArchiveBytes {
  char* Bytes;
  size_t Size;
};
enum class TextArchiveStatus {
  Loaded,
  // Missing, or listed with size 0, and not readable.
  MissingFile,
  // Listed with a size but not readable.
  Unreadable,
};
// Reads and unmasks the archive through the file lookup. The bytes are allocated with
// std::malloc; FreeTextArchive releases them.
TextArchiveStatus LoadTextArchive(const std::string& path, TextArchiveBytes* out);
// A copy of `size` unmasked bytes in the same form (tests and tools).
TextArchiveBytes CopyTextArchive(const char* bytes, size_t size);
void FreeTextArchive(TextArchiveBytes* archive);

// The directory of an archive.
struct TextDirectory {
  int32_t EntryCount;  // records before the terminator (0 when there is none)
  size_t Body;         // offset of the body (0 when there is no terminator)
  bool Ended;          // a terminator was found
};
TextDirectory ScanTextDirectory(const char* bytes, size_t size);
// The offset digits of a record; false unless all eight are 0-9 or a-f.
bool ReadDirectoryOffset(const char* record, uint32_t* offset);
bool IsDirectoryEnd(const char* record);
// The start of entry n (offset in the archive); false when n is not in the directory or
// its offset lies past the end of the archive.
bool FindTextEntry(const char* bytes, size_t size, const TextDirectory& dir, int n, size_t* start);
