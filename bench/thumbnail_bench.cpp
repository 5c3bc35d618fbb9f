// The save thumbnail filter at each screen width against memcpy of the frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "input/save_files.h"
#include "input/save_stream.h"
#include "state/system_info.h"

namespace {
// Frame dimensions in pixels; the frames built from them hold 3 bytes a pixel.
struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{640, 480}, {800, 600}, {1024, 768}};

// A repeatable byte pattern that varies along the row, so no run is takes the filter is fed is
// flat; 640 x 480 gives 921600 bytes.
std::vector<uint8_t> Frame(int w, int h) {
  std::vector<uint8_t> f(size_t(w) * h * 3);
  for (size_t i = 0; i < f.size(); ++i) f[i] = uint8_t(i * 31 + i / 7);
  return f;
}

void BM_WriteThumbnail(benchmark::State& state) {
  const Size s = kSizes[state.range(0)];
  // WriteThumbnail is handed only two pointers, so the frame size has to reach it through these
  // globals. The old values go back after the loop, or later benchmarks would run at this size.
  const int32_t sw = ScreenWidth, sh = ScreenHeight;
  ScreenWidth = s.w;
  ScreenHeight = s.h;
  const std::vector<uint8_t> frame = Frame(s.w, s.h);
  std::vector<uint8_t> thumb(kThumbnailBytes);
  for (auto _ : state) {
    WriteThumbnail(frame.data(), thumb.data());
    benchmark::DoNotOptimize(thumb.data());
  }
  ScreenWidth = sw;
  ScreenHeight = sh;
  state.SetLabel(std::to_string(s.w));
}

void BM_ThumbnailFrameMemcpy(benchmark::State& state) {
  const Size s = kSizes[state.range(0)];
  const std::vector<uint8_t> frame = Frame(s.w, s.h);
  std::vector<uint8_t> copy(frame.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), frame.data(), frame.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetLabel(std::to_string(s.w));
}
}  // namespace

// The arguments 0 to 2 index kSizes, so a new size needs a wider range here too.
BENCHMARK(BM_WriteThumbnail)->DenseRange(0, 2);
BENCHMARK(BM_ThumbnailFrameMemcpy)->DenseRange(0, 2);
