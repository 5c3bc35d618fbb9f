/*
 * Looks up one entry of an archive image by adding up the sizes stored before it, checks that it
 * lies within the file, and copies it out unscrambled. The file loader reads the whole archive
 * into memory and passes it to the in-memory reader, printing the reason when that fails. Nothing
 * is kept between calls, so each lookup parses the count and sizes again.
 */
#include "media/movie_archive.h"

#include <cstdio>

#include "core/format_keys.h"
#include "platform/files.h"

// Needs 8 readable bytes. Parsing stops at the first character that is not a hexadecimal digit,
// and a sign takes one of the eight places, so "-10" followed by a space gives -16 before the
// mask.
int32_t ParseMovieArchiveField(const uint8_t* text) {
  int i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < 8; ++i) {
    const uint8_t c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    value = value * 16 + digit;
  }
  if (negative) value = -value;
  if (value > 0x7fffffff) value = 0x7fffffff;
  return int32_t(uint32_t(int32_t(value)) ^ kMovieArchiveMask);
}

// From j = 8 on, the shift has moved every seed bit out of the low byte, so the key is 0 and the
// XOR leaves those bytes unchanged.
uint8_t MovieScrambleKey(int j) { return j >= 8 ? 0 : uint8_t(unsigned(kMovieScrambleSeed) << j); }

void ScrambleMovieEntry(uint8_t* bytes, size_t size) {
  const size_t n = size < size_t(kMovieScrambledBytes) ? size : size_t(kMovieScrambledBytes);
  for (size_t j = 0; j < n; ++j) bytes[j] ^= MovieScrambleKey(int(j));
}

bool ReadMovieArchiveEntry(const uint8_t* file, size_t file_size, int entry, std::vector<uint8_t>* out,
                           std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (file_size < 8) return fail("too short for the entry count");
  const int32_t count = ParseMovieArchiveField(file);
  if (count < 0 || count > kMovieArchiveMaxEntries) return fail("bad entry count");
  if (entry < 0 || entry >= count) return fail("no such entry");
  const uint64_t table_end = 8 + 8 * uint64_t(count);
  if (file_size < table_end) return fail("too short for the size table");
  // With three entries of 10, 20 and 30 bytes the table ends at 32, so entry 2 starts at 32 + 10 +
  // 20 = 62 and needs a file of at least 92 bytes.
  uint64_t offset = table_end;
  int64_t size = 0;
  for (int k = 0; k <= entry; ++k) {
    const int32_t s = ParseMovieArchiveField(file + 8 + 8 * k);
    if (s < 0) return fail("bad entry size");
    if (k < entry) offset += uint64_t(s);
    else size = s;
  }
  // The offset is tested first, because the subtraction would wrap if it lay past the end.
  if (offset > file_size || uint64_t(size) > file_size - offset) return fail("entry outside the file");
  out->assign(file + offset, file + offset + size);
  ScrambleMovieEntry(out->data(), out->size());
  return true;
}

bool LoadMovieArchiveEntry(const std::string& path, int entry, std::vector<uint8_t>* out) {
  std::vector<uint8_t> file;
  if (!ReadWholeFile(path, &file)) {
    std::fprintf(stderr, "movie archive %s: cannot be read\n", path.c_str());
    return false;
  }
  std::string why;
  if (!ReadMovieArchiveEntry(file.data(), file.size(), entry, out, &why)) {
    std::fprintf(stderr, "movie archive %s: entry %d: %s\n", path.c_str(), entry, why.c_str());
    return false;
  }
  return true;
}
