/*
 * Decodes one picture of a run-length archive, from memory or from a file, into separate colour
 * and alpha pictures of three bytes a pixel. Both ways find the entry's start and end in the hex
 * index, cut the packed length to the read buffer and to the data present, decode, and zero
 * whatever the decoder did not fill. A bad entry thus gives a blank picture, and
 * ReadRleArchiveEntry returns false only when the file does not open.
 */
#include "scene/rle_archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/group_rle.h"
#include "core/image_archive.h"
#include "core/missing_file.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "platform/files.h"

namespace {

// Closes the file on whichever return ReadRleArchiveEntry takes.
struct Closer {
  std::FILE* f;
  ~Closer() {
    if (f) std::fclose(f);
  }
};

bool ReadAt(std::FILE* f, int64_t offset, void* out, size_t n) {
  // fseek takes a long, which has 32 bits on some platforms, so a larger offset is refused instead
  // of being cut to a wrong position.
  if (offset < 0 || offset > int64_t(std::numeric_limits<long>::max())) return false;
  return std::fseek(f, long(offset), SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

// Entry i's start and end offsets from the index; false when a record lies past the file.
bool EntryBounds(std::FILE* f, int entry, uint32_t* start, uint32_t* end) {
  uint8_t a[8], b[8];
  // An entry ends where the next record says that one starts. Entry 2 reads its start at byte 40
  // and its end at byte 56.
  const int64_t at = 8 + 16 * int64_t(entry);
  if (!ReadAt(f, at, a, 8) || !ReadAt(f, at + 16, b, 8)) return false;
  *start = HexDirectoryOffset(a);
  *end = HexDirectoryOffset(b);
  return true;
}

void Clear(uint8_t* colour, uint8_t* alpha, size_t pixels) {
  std::memset(colour, 0, pixels * 3);
  std::memset(alpha, 0, pixels * 3);
}

// The decoded pixels stay; those after them are zero.
void ClearFrom(uint8_t* colour, uint8_t* alpha, size_t written, size_t pixels) {
  if (written >= pixels) return;
  std::memset(colour + written * 3, 0, (pixels - written) * 3);
  std::memset(alpha + written * 3, 0, (pixels - written) * 3);
}

}  // namespace

bool IsRlePictureSize(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxRlePictureSide && height <= kMaxRlePictureSide;
}

size_t DecodeRleArchiveEntry(const uint8_t* file, size_t size, int entry, uint8_t* colour, uint8_t* alpha,
                             size_t pixels) {
  if (!colour || !alpha || pixels == 0) return 0;
  Clear(colour, alpha, pixels);
  if (entry < 0) return 0;
  const uint64_t at = 8 + 16 * uint64_t(entry);
  // Both offset fields must lie inside the data: the second starts 16 bytes after the first and is
  // 8 long. Entry 0 therefore needs at least 32 bytes.
  if (at + 24 > size) return 0;
  const uint32_t start = HexDirectoryOffset(file + at);
  const uint32_t end = HexDirectoryOffset(file + at + 16);
  if (end <= start || start >= size) return 0;
  const size_t length = std::min<size_t>({size_t(end - start), ArchiveReadBufferSize(), size - start});
  const size_t written = DecodeGroupRle4(file + start, length, colour, alpha, pixels);
  ClearFrom(colour, alpha, written, pixels);
  return written;
}

bool ReadRleArchiveEntry(const std::string& path, int entry, uint8_t* colour, uint8_t* alpha, int width,
                         int height, uint32_t missing_code) {
  // Held until the return, because the packed bytes pass through the shared ArchiveReadBuffer.
  SceneLockGuard lock;
  std::FILE* f = OpenFile(path, "rb");
  if (!f) {
    std::fprintf(stderr, "%s: run-length archive missing\n", path.c_str());
    ShowMissingFileError(missing_code);
    return false;
  }
  Closer closer{f};
  // Tested after the opening, so that a missing archive is reported even when there is no place
  // for the picture.
  if (!colour || !alpha || !IsRlePictureSize(width, height)) return true;
  const size_t pixels = size_t(width) * size_t(height);
  Clear(colour, alpha, pixels);
  uint32_t start = 0, end = 0;
  if (entry < 0 || !ArchiveReadBuffer || !EntryBounds(f, entry, &start, &end) || end <= start) return true;
  if (std::fseek(f, 0, SEEK_END) != 0) return true;
  const long size = std::ftell(f);
  if (size < 0 || int64_t(start) >= int64_t(size)) return true;
  const size_t length =
      size_t(std::min<int64_t>({int64_t(end - start), int64_t(ArchiveReadBufferSize()), int64_t(size) - start}));
  if (std::fseek(f, long(start), SEEK_SET) != 0) return true;
  // After a short read only the bytes that arrived go to the decoder, not old content of the
  // buffer.
  const size_t got = std::fread(ArchiveReadBuffer, 1, length, f);
  const size_t written = DecodeGroupRle4(ArchiveReadBuffer, got, colour, alpha, pixels);
  ClearFrom(colour, alpha, written, pixels);
  return true;
}

int LoadRleImageEntry(const std::string& file, int entry, uint8_t* colour, uint8_t* alpha, int width, int height) {
  ReadRleArchiveEntry(file, entry, colour, alpha, width, height, kMissingBaseFaceArchiveCode);
  return 0;
}
