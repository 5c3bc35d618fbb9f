// The picture-sequence movie reader.
#include "media/jpeg_movie.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "core/format_keys.h"
#include "platform/failure_log.h"
#include "platform/files.h"
#include "state/system_info.h"

namespace {
// The single open movie. Open becomes 1 only after the whole index has been read and checked, and
// the decoder draws nothing before that.
JpegMovieState g_movie{};
// Start of frame k from frame 0 (k = 0 .. frame count).
int64_t g_frame_starts[kJpegMovieMaxFrames + 1] = {};

// The error manager of one decode: the error exit jumps back to the decoder.
struct JpegErrorExit {
  // Must stay the first member: libjpeg holds a pointer to it, and ThrowJpegError casts that
  // pointer back to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf back;
};
void IgnoreJpegMessage(j_common_ptr, int) {}
void IgnoreJpegOutput(j_common_ptr) {}

// `digits` lowercase hexadecimal digits at the file's position; false on a short read or
// another character.
bool ReadHex(std::FILE* f, int digits, uint32_t* out) {
  // Holds at most 8 digits, which is also what fits the 32-bit result. The text "1f" gives 1 * 16
  // + 15 = 31.
  char d[8];
  if (std::fread(d, 1, size_t(digits), f) != size_t(digits)) return false;
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    const int c = static_cast<unsigned char>(d[i]);
    if (c >= '0' && c <= '9')
      v = v * 16 + uint32_t(c - 48);
    else if (c >= 'a' && c <= 'f')
      v = v * 16 + uint32_t(c - 87);
    else
      return false;
  }
  *out = v;
  return true;
}

bool Seek(std::FILE* f, int64_t at) { return at >= 0 && std::fseek(f, long(at), SEEK_SET) == 0; }

// One line for each file and sequence refused: the compositor asks again at every pass.
void ReportOnce(const char* name, int sequence, const std::string& why) {
  static std::set<std::pair<std::string, int>> reported;
  // A failed insertion means the pair was reported before. After 256 different pairs nothing more
  // is reported, which bounds the set.
  if (reported.size() >= 256 || !reported.emplace(name, sequence).second) return;
  ReportFailure(name, why);
}

bool RefuseIndex(const char* name, int sequence, const char* why) {
  ReportOnce(name, sequence, "picture-sequence " + std::to_string(sequence) + " " + why);
  CloseJpegMovie();
  return false;
}
}  // namespace

// libjpeg requires that its error exit does not return, so control jumps to the setjmp in
// DecodeJpegMovieFrame.
[[noreturn]] void ThrowJpegError(jpeg_common_struct* info) {
  std::longjmp(reinterpret_cast<JpegErrorExit*>(info->err)->back, 1);
}

const JpegMovieState& GetJpegMovieState() { return g_movie; }

void CloseJpegMovie() {
  if (g_movie.File) std::fclose(g_movie.File);
  g_movie = JpegMovieState{};
}

int GetJpegMovieLastFrame() { return g_movie.Open ? g_movie.LastFrame : 0; }

bool OpenJpegMovie(int sequence, const char* file_name) {
  // Copied before any close, since CloseJpegMovie wipes the stored name and file_name may point to
  // it. A longer name is cut and keeps its final zero; a null one becomes empty.
  char name[sizeof g_movie.FileName] = {};
  if (file_name) std::strncpy(name, file_name, sizeof name - 1);
  // The same file is rewound; another name opens its own file.
  std::FILE* f = g_movie.File;
  if (f && std::strcmp(name, g_movie.FileName) != 0) {
    CloseJpegMovie();
    f = nullptr;
  }
  if (!f) {
    f = OpenFile(name, "rb");
    if (!f) {
      ReportOnce(name, -1, "the picture-sequence movie does not open");
      CloseJpegMovie();
      return false;
    }
  }
  g_movie.File = f;
  g_movie.Open = 0;
  std::memcpy(g_movie.FileName, name, sizeof name);
  if (std::fseek(f, 0, SEEK_END) != 0) return RefuseIndex(name, sequence, "cannot be read");
  const int64_t size = std::ftell(f);
  uint32_t header = 0, count = 0;
  // Index entries are 8 digits each, so sequence 3 is read at byte 24.
  if (sequence < 0 || !Seek(f, 8 * int64_t(sequence)) || !ReadHex(f, 8, &header))
    return RefuseIndex(name, sequence, "has no readable index position");
  header ^= kJpegHeaderPositionMask;
  if (int64_t(header) + 196 > size || !Seek(f, int64_t(header) + 192) || !ReadHex(f, 4, &count))
    return RefuseIndex(name, sequence, "has its index past the file's end");
  count ^= kJpegFrameCountMask;
  // The count is the number of the last frame, so count + 1 sizes follow. Keeping it below the
  // maximum leaves room for the closing entry at count + 1 in g_frame_starts.
  if (count >= uint32_t(kJpegMovieMaxFrames)) return RefuseIndex(name, sequence, "has more than 1024 frames");
  int64_t at = 0;
  for (uint32_t k = 0; k <= count; ++k) {
    uint32_t frame = 0;
    if (!ReadHex(f, 6, &frame)) return RefuseIndex(name, sequence, "has a damaged frame size");
    frame ^= kJpegFrameSizeMask;
    g_movie.FrameSizes[k] = int32_t(frame);
    // Sizes 100, 250 and 80 give the starts 0, 100 and 350, with 430 as the closing entry.
    g_frame_starts[k] = at;
    at += frame;
  }
  g_frame_starts[count + 1] = at;
  // Pictures begin after the 196-byte header and the 6-digit sizes: header 1000 with count 2 gives
  // 1000 + 196 + 18 = 1214.
  g_movie.FirstFrame = int64_t(header) + 196 + 6 * (int64_t(count) + 1);
  if (g_movie.FirstFrame + at > size) return RefuseIndex(name, sequence, "has frames past the file's end");
  g_movie.LastFrame = int32_t(count);
  g_movie.Open = 1;
  return true;
}

// Returns the frame to show next, also when this one cannot be drawn, so a damaged picture does
// not stall the movie. After the last frame it is 0.
int DecodeJpegMovieFrame(uint8_t* destination, int k) {
  if (!g_movie.Open || !g_movie.File) return 0;
  const int last = g_movie.LastFrame;
  // An index outside the sequence starts it again.
  if (k < 0 || k > last) k = 0;
  const int next = k == last ? 0 : k + 1;
  if (!destination || !Seek(g_movie.File, g_movie.FirstFrame + g_frame_starts[k])) return next;

  jpeg_decompress_struct info;
  JpegErrorExit error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = ThrowJpegError;
  error.manager.emit_message = IgnoreJpegMessage;
  error.manager.output_message = IgnoreJpegOutput;
  // An error in a libjpeg call below comes back here with a non-zero value. next is set beforehand
  // and never changed, so it is still valid after the jump.
  if (setjmp(error.back) != 0) {
    jpeg_destroy_decompress(&info);
    return next;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, g_movie.File);
  jpeg_read_header(&info, TRUE);
  info.dct_method = JDCT_IFAST;
  info.do_fancy_upsampling = FALSE;
  info.quantize_colors = FALSE;
  // Gives the output size before decoding starts, so an oversized frame is refused before a row is
  // written.
  jpeg_calc_output_dimensions(&info);
  // Only colour frames that fit the screen buffer are drawn.
  if (info.output_components != 3 || info.output_width > JDIMENSION(ScreenWidth) ||
      info.output_height > JDIMENSION(ScreenHeight)) {
    jpeg_destroy_decompress(&info);
    return next;
  }
  jpeg_start_decompress(&info);
  // Rows are padded to a multiple of 4 bytes: a width of 101 needs 303 bytes and takes 304.
  const size_t stride = (size_t(info.output_width) * 3 + 3) & ~size_t(3);
  const size_t height = info.output_height;
  while (info.output_scanline < info.output_height) {
    // Rows are stored bottom up: with a height of 480, scanline 0 goes to row 479.
    JSAMPROW row = destination + (height - 1 - info.output_scanline) * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return next;
}
