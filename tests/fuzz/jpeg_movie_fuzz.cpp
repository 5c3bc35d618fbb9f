// The picture-sequence reader on a fuzzed movie file: the index of a sequence, then a few
// frames decoded into a destination of exactly the screen's size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/jpeg_movie.h"
#include "state/system_info.h"
#include "tests/fuzz/fuzz_util.h"

// Input: the sequence, the first frame, then the file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpFuzzScreen();
  if (!ready || size < 2) return 0;
  WriteFuzzFile("m.jpm", data + 2, size - 2);
  std::vector<uint8_t> dst(size_t(ScreenWidth) * size_t(ScreenHeight) * 3);
  if (OpenJpegMovie(data[0] % 4, "m.jpm")) {
    int k = data[1];
    for (int i = 0; i < 4; ++i) k = DecodeJpegMovieFrame(dst.data(), k);
    // Another sequence of the same file.
    if (OpenJpegMovie((data[0] >> 2) % 4, "m.jpm")) DecodeJpegMovieFrame(dst.data(), 0);
  }
  CloseJpegMovie();
  return 0;
}
