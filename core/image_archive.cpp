/*
 * Finds entries in the .odn archives and decodes them into the picture buffers. An archive starts
 * with 16-byte records whose last eight bytes are a hex offset, closed by a record of eight "f".
 * The synchronous archive readers take the scene lock, bound an entry by the next record's offset,
 * read it into a shared scratch buffer and run the group decoder on the bytes that arrived. Raw
 * frames skip directory and decoder. The slideshow loader decodes on its own thread into its own
 * buffer and takes the scene lock only to publish the result.
 */
#include "core/image_archive.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <atomic>
#include <thread>
#include <vector>

#include "core/compositor.h"
#include "core/group_rle.h"
#include "core/missing_file.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "platform/failure_log.h"
#include "platform/files.h"
#include "state/scene_changes.h"

namespace {
// RgbImageScratch and the slideshow loader's picture; they grow only when the screen
// size grows (once a run).
std::vector<uint8_t> g_scratch;
std::vector<uint8_t> g_slide_picture;
std::thread g_slide_thread;
// Guards g_slide_thread, so two callers can't join or replace the same thread at once.
std::mutex g_slide_lock;
std::atomic<bool> g_slide_busy{false};

// Closes the file on every return path; copying is deleted because two owners would close it
// twice.
class FileCloser {
 public:
  explicit FileCloser(std::FILE* f) : f_(f) {}
  ~FileCloser() {
    if (f_) std::fclose(f_);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  std::FILE* f_;
};

// Leaves the position at the file's end, so a seek must come before the next read. The -1 of a
// failure makes any offset count as past the end, which rejects the entry.
int64_t SizeOf(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(f);
  return size < 0 ? -1 : int64_t(size);
}

bool SeekTo(std::FILE* f, int64_t offset) {
  // Where long has 32 bits, an offset above 2147483647 is refused here instead of being cut by the
  // cast.
  if (offset < 0 || offset > int64_t(std::numeric_limits<long>::max())) return false;
  return std::fseek(f, long(offset), SEEK_SET) == 0;
}

bool ReadAt(std::FILE* f, int64_t offset, void* out, size_t n) {
  return SeekTo(f, offset) && std::fread(out, 1, n, f) == n;
}

// The offset digits of record `record`; false when the record lies past the file.
bool ReadRecordOffset(std::FILE* f, int64_t record, uint32_t* offset, bool* end = nullptr) {
  uint8_t digits[8];
  // The digits are bytes 8 to 15 of a record: those of record 3 start at 3 * 16 + 8 = 56.
  if (!ReadAt(f, record * 16 + 8, digits, 8)) return false;
  *offset = HexDirectoryOffset(digits);
  if (end) *end = IsHexDirectoryEnd(digits);
  return true;
}

// The body's start: the byte after the first terminator from record `first` on; false
// when the file ends first.
bool FindBody(std::FILE* f, int64_t first, int64_t* body) {
  if (!SeekTo(f, first * 16)) return false;
  uint8_t record[16];
  // Each read moves on one record, so on a match the position is already the body's start: a
  // terminator in record 5 gives 96.
  while (std::fread(record, 1, 16, f) == 16) {
    if (IsHexDirectoryEnd(record + 8)) {
      *body = std::ftell(f);
      return true;
    }
  }
  return false;
}

// Bytes that may be written at `p`: the size of a known screen buffer, else unlimited
// (the caller's size is trusted for buffers of its own).
size_t DestinationCapacity(const uint8_t* p) {
  // Capacity 0 makes the callers refuse a null destination for any picture that has pixels.
  if (!p) return 0;
  const size_t s = ScreenBufferSize(), pic = PictureBufferSize();
  const struct {
    const uint8_t* buffer;
    size_t size;
  } known[] = {
      {BackGroundBuffer, s},   {LayerImage0, s},          {NextBackGroundBuffer, s}, {LayerMask0, s},
      {FrameBuffer, s},        {RuleMaskBuffer, s},       {ConfirmSheetBuffer, s},   {DibBits, s},
      {NameTemplateImage, pic}, {NameTemplateMask, pic},  {PartsImage, pic},         {PartsMask, pic},
      {LayerImage1, pic},      {LayerMask1, pic},         {LayerImage2, pic},        {LayerMask2, pic},
      {WorkBuffer, LargeBufferSize()}, {GlyphBuffer, GlyphBufferSize()}, {GlyphMask, GlyphBufferSize()},
  };
  for (const auto& k : known)
    if (k.buffer == p) return k.size;
  return std::numeric_limits<size_t>::max();
}

void ReportEntry(const char* path, int64_t entry, const char* what) {
  ReportFailure(path, "picture entry " + std::to_string(entry) + " " + what);
}

// Tells why an entry from `o` to `p` (`p_is_end`: the directory's terminator) of a file
// of `size` bytes gives nothing or less than it claims; false when it gives nothing.
bool CheckEntrySpan(const char* path, int64_t entry, int64_t o, int64_t p, bool p_is_end, int64_t size) {
  if (o >= size) {
    ReportEntry(path, entry, "starts past the archive's end");
    return false;
  }
  if (!p_is_end && p < o) {
    ReportEntry(path, entry, "is damaged: it ends before it starts");
    return false;
  }
  if (!p_is_end && p > size) ReportEntry(path, entry, "runs past the archive's end (read as far as it goes)");
  // Two equal offsets mean an empty entry, which is skipped without a report.
  return p > o;
}

// A negative size would become a huge size_t; it counts as 0 pixels instead.
size_t ScreenPixels() { return size_t(std::max(0, ScreenWidth)) * size_t(std::max(0, ScreenHeight)); }

// Reads entry `entry` of an archive with absolute offsets into ArchiveReadBuffer and
// decodes it with 4-byte pixels.
void LoadRgbaEntry(const char* path, int entry, uint8_t* colour, uint8_t* mask, int width, int height) {
  // Held through reading and decoding, since ArchiveReadBuffer is shared by all calls.
  SceneLockGuard lock;
  std::FILE* f = OpenFile(path, "rb");
  if (!f) {
    ShowMissingFileError(kMissingRgbaArchiveCode, path, "cannot be opened");
    return;
  }
  FileCloser closer(f);
  if (entry < 0 || width <= 0 || height <= 0 || !ArchiveReadBuffer) return;
  const size_t pixels = size_t(width) * size_t(height);
  // The mask needs 3 bytes a pixel too, as alpha is stored three times: 800 x 600 takes 1440000
  // bytes in each buffer.
  if (pixels * 3 > DestinationCapacity(colour) || pixels * 3 > DestinationCapacity(mask)) return;
  const int64_t size = SizeOf(f);
  uint32_t o = 0, p = 0;
  bool o_is_end = false, p_is_end = false;
  // The terminator may serve as the next record but not as the entry itself: with entries 0 to 4,
  // entry 4 passes and entry 5 is refused.
  if (!ReadRecordOffset(f, entry, &o, &o_is_end) || o_is_end ||
      !ReadRecordOffset(f, int64_t(entry) + 1, &p, &p_is_end)) {
    ReportEntry(path, entry, "is past the archive's directory");
    return;
  }
  if (!CheckEntrySpan(path, entry, o, p, p_is_end, size)) return;
  // CheckEntrySpan has ensured p > o, so the unsigned difference can't wrap. For a last entry p is
  // 0xffffffff and the file's size sets the limit: o = 1000 in a file of 5000 bytes reads 4000.
  const size_t length = size_t(std::min<int64_t>({int64_t(p - o), int64_t(ArchiveReadBufferSize()), size - o}));
  if (!SeekTo(f, o)) return;
  const size_t got = std::fread(ArchiveReadBuffer, 1, length, f);
  DecodeGroupRle4(ArchiveReadBuffer, got, colour, mask, pixels);
}
}  // namespace

uint32_t HexDirectoryOffset(const uint8_t digits[8]) {
  uint32_t v = 0;
  for (int i = 0; i < 8; ++i) {
    uint32_t d = uint32_t(digits[i]) - 48;
    // "a" is 97: 97 - 48 - 39 = 10. So "0000001f" gives 1 * 16 + 15 = 31.
    if (digits[i] >= 'a') d -= 39;
    v = v * 16 + d;
  }
  return v;
}

bool IsHexDirectoryEnd(const uint8_t digits[8]) {
  for (int i = 0; i < 8; ++i)
    if (digits[i] != 'f') return false;
  return true;
}

size_t RgbImageScratchSize() { return ScreenPixels() * 4; }
// As the screen buffers allocate it.
size_t ArchiveReadBufferSize() { return std::max(LargeBufferSize(), size_t(800) * 600 * 4 + 10000); }

namespace {
std::atomic<uint64_t> g_decodes{0};
// Relaxed order is enough: the counter publishes no other data.
void CountDecode() { g_decodes.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

uint64_t PictureDecodeCount() { return g_decodes.load(std::memory_order_relaxed); }

bool LoadRgbImage(uint8_t* destination, int archive, int entry) {
  // Counted before any check, so requests that fail are included.
  CountDecode();
  SceneLockGuard lock;
  // Resized only under the scene lock, because the decoder reads from this shared buffer.
  if (g_scratch.size() < RgbImageScratchSize()) g_scratch.resize(RgbImageScratchSize());
  const char* const path = archive == 0 ? "Data00.odn" : "Data07.odn";
  std::FILE* f = OpenFile(path, "rb");
  if (!f) {
    ShowMissingFileError(kMissingImageArchiveCode, path, "cannot be opened");
    return false;
  }
  FileCloser closer(f);
  const size_t pixels = ScreenPixels();
  if (entry < 0 || pixels * 3 > DestinationCapacity(destination)) return true;
  const int64_t size = SizeOf(f);
  uint32_t o = 0, p = 0;
  int64_t body = 0;
  bool o_is_end = false, p_is_end = false;
  if (!ReadRecordOffset(f, entry, &o, &o_is_end) || o_is_end ||
      !ReadRecordOffset(f, int64_t(entry) + 1, &p, &p_is_end) || !FindBody(f, int64_t(entry) + 2, &body)) {
    ReportEntry(path, entry, "is past the archive's directory");
    return true;
  }
  // Offsets here count from the body, not from the file's start: body 96 and offset 1000 give
  // 1096.
  const int64_t start = body + int64_t(o);
  if (!CheckEntrySpan(path, entry, start, body + int64_t(p), p_is_end, size)) return true;
  const size_t length = size_t(std::min<int64_t>({int64_t(p - o), int64_t(RgbImageScratchSize()), size - start}));
  if (!SeekTo(f, start)) return true;
  const size_t got = std::fread(g_scratch.data(), 1, length, f);
  DecodeGroupRle3(g_scratch.data(), got, destination, pixels);
  return true;
}

int LoadRgbaImage(int entry, uint8_t* colour, uint8_t* mask, int width, int height) {
  CountDecode();
  // Entry 1501 is still read from data01.odn; 1502 becomes entry 0 of data05.odn.
  if (entry >= kFirstObjectPicture)
    LoadRgbaEntry("data05.odn", entry - kFirstObjectPicture, colour, mask, width, height);
  else
    LoadRgbaEntry("data01.odn", entry, colour, mask, width, height);
  return 0;
}

int LoadPartsImage(int entry, uint8_t* colour, uint8_t* mask, int width, int height) {
  CountDecode();
  LoadRgbaEntry("data08.odn", entry, colour, mask, width, height);
  return 0;
}

bool LoadRawFrame(int frame, uint8_t* destination) {
  std::FILE* f = OpenFile("data05.odn", "rb");
  if (!f) {
    ShowMissingFileError(kMissingRawFrameCode, "data05.odn", "cannot be opened");
    return false;
  }
  FileCloser closer(f);
  const size_t bytes = ScreenPixels() * 3;
  if (frame < 0 || bytes == 0 || bytes > DestinationCapacity(destination)) return true;
  const int64_t size = SizeOf(f);
  // Frames are uncompressed and equally long, so no directory is needed: at 800 x 600 frame 2
  // starts at 2880000. The product is 64-bit to keep high frame numbers from overflowing.
  const int64_t offset = int64_t(frame) * int64_t(bytes);
  if (offset >= size) return true;
  const size_t length = size_t(std::min<int64_t>(int64_t(bytes), size - offset));
  // A short read leaves what arrived.
  if (SeekTo(f, offset)) (void)std::fread(destination, 1, length, f);
  return true;
}

bool SlideshowLoaderThread(int entry) {
  std::FILE* f = OpenFile("Data00.odn", "rb");
  if (!f) {
    ShowMissingFileError(kMissingImageArchiveCode, "Data00.odn", "cannot be opened");
    return false;
  }
  size_t written = 0;
  {
    // This scope closes the file before the wait for the scene lock.
    FileCloser closer(f);
    if (entry < 0) return true;
    const int64_t size = SizeOf(f);
    uint32_t o = 0;
    int64_t body = 0;
    // The next record's offset isn't needed: the stream decoder stops when the picture is full or
    // the file ends.
    if (!ReadRecordOffset(f, entry, &o) || !FindBody(f, int64_t(entry) + 1, &body)) return true;
    const int64_t start = body + int64_t(o);
    if (start >= size || !SeekTo(f, start)) return true;
    const size_t pixels = ScreenPixels();
    if (g_slide_picture.size() < pixels * 3) g_slide_picture.resize(pixels * 3);
    written = DecodeGroupRle3FromFile(f, g_slide_picture.data(), pixels);
  }
  if (written == 0) return true;
  // Taken only after decoding, so the slow part doesn't hold up the scene; LayerImage1 is tested
  // and written under the lock.
  SceneLockGuard lock;
  if (!LayerImage1) return true;
  // Only decoded pixels are copied; after a short entry the rest of LayerImage1 keeps its old
  // content. The parts are drawn afterwards, as the copy would cover them.
  std::memcpy(LayerImage1, g_slide_picture.data(), written * 3);
  DrawPartRecords(LayerImage1, 10);
  return true;
}

void StartSlideshowLoader(int entry) {
  // The loader ends by taking the scene: the caller's hold is freed while it is joined.
  SceneLockRelease free_scene;
  std::lock_guard<std::mutex> guard(g_slide_lock);
  // Assigning to a thread that is still joinable ends the program. The join also keeps the old
  // loader's final store from clearing the new loader's busy flag.
  if (g_slide_thread.joinable()) g_slide_thread.join();
  // Set before the thread exists, so a caller that polls at once doesn't see an idle loader.
  g_slide_busy.store(true);
  g_slide_thread = std::thread([entry] {
    SlideshowLoaderThread(entry);
    // Noted before the flag drops, so whoever sees the loader idle can rely on the change being
    // recorded.
    NoteSceneChange();
    g_slide_busy.store(false);
  });
}

bool SlideshowLoaderBusy() { return g_slide_busy.load(); }

void JoinSlideshowLoader() {
  SceneLockRelease free_scene;
  std::lock_guard<std::mutex> guard(g_slide_lock);
  // False when no loader was started or it was already joined, so repeated calls do nothing.
  if (g_slide_thread.joinable()) g_slide_thread.join();
}

void FreeImageScratch() {
  // Must come first: a running loader still writes to g_slide_picture.
  JoinSlideshowLoader();
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<uint8_t>().swap(g_scratch);
  std::vector<uint8_t>().swap(g_slide_picture);
}
