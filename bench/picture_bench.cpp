// Decoding 1024 x 768 run-length pictures of every kind against memcpy of their decoded bytes, and the
// present path (FrameBuffer converted into the texture layout and handed over, with and
// without SDL's upload and present) against memcpy of the frame and the check that lets
// an unchanged frame skip it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/group_rle.h"
#include "core/picture_presenter.h"
#include "core/shell/render_thread.h"
#include "core/system_ini.h"
#include "core/display_modes.h"
#include "platform/clock.h"
#include "platform/presenter.h"
#include "platform/window.h"
#include "tools/pack/picture_pack.h"

namespace {
constexpr int kW = 1024, kH = 768;
constexpr size_t kPixels = size_t(kW) * kH;
constexpr size_t kFrameBytes = kPixels * 3;

uint32_t g_seed = 1;
int Noise() {
  g_seed = g_seed * 1103515245u + 12345u;
  return int(g_seed >> 16 & 0xff);
}

// Pictures in stored order: "typical" is a painted scene (a sky of flat rows, shaded
// ground with fine noise, objects of plain colour); "noise" has no runs at all.
std::vector<uint8_t> MakePicture(bool noise) {
  std::vector<uint8_t> p(kFrameBytes);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* px = &p[(size_t(y) * kW + x) * 3];
      if (noise) {
        px[0] = uint8_t(Noise()), px[1] = uint8_t(Noise()), px[2] = uint8_t(Noise());
      } else if (y > 480) {  // the sky (rows are stored bottom-up)
        px[0] = uint8_t(200 + (y - 480) / 8), px[1] = uint8_t(150 + (y - 480) / 6), px[2] = 90;
      } else if ((x / 128 + y / 96) % 3 == 0) {  // plain objects
        px[0] = 40, px[1] = uint8_t(60 + y / 16), px[2] = 140;
      } else {  // shaded ground
        px[0] = uint8_t(30 + x / 16 + (Noise() & 3)), px[1] = uint8_t(90 + y / 8 + (Noise() & 1)), px[2] = 50;
      }
    }
  return p;
}

// The kinds of picture the decoder meets, in stored order.
enum PictureKind { kFlat, kRuns2, kRuns4, kRuns16, kRuns64, kPhoto, kNoise, kTypical, kKinds };

// A photograph-like picture: smooth shading with sensor noise, so most pixels differ from
// their neighbour and the runs that remain are short and of every length.
std::vector<uint8_t> MakePhoto() {
  std::vector<uint8_t> p(kFrameBytes);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* px = &p[(size_t(y) * kW + x) * 3];
      const int n = Noise() % 4 == 0 ? 1 : 0;
      px[0] = uint8_t(40 + x / 8 + n), px[1] = uint8_t(60 + y / 6 + n), px[2] = uint8_t(90 + (x + y) / 16);
    }
  return p;
}

std::vector<uint8_t> MakeRuns(int run) {
  std::vector<uint8_t> p(kFrameBytes);
  uint8_t px[3] = {10, 20, 30};
  for (size_t i = 0; i < kPixels; ++i) {
    if (i % size_t(run) == 0) px[0] = uint8_t(px[0] + 7), px[1] = uint8_t(px[1] + 3), px[2] = uint8_t(Noise());
    std::memcpy(&p[i * 3], px, 3);
  }
  return p;
}

struct Pictures {
  std::vector<uint8_t> picture[kKinds], code[kKinds], out, frame, staging;
  Pictures() : out(kFrameBytes + 8), frame(kFrameBytes + 8), staging(kPixels * 4) {
    picture[kFlat] = MakeRuns(int(kPixels));
    picture[kRuns2] = MakeRuns(2);
    picture[kRuns4] = MakeRuns(4);
    picture[kRuns16] = MakeRuns(16);
    picture[kRuns64] = MakeRuns(64);
    picture[kPhoto] = MakePhoto();
    picture[kNoise] = MakePicture(true);
    picture[kTypical] = MakePicture(false);
    for (int k = 0; k < kKinds; ++k) code[k] = EncodeGroupRle(picture[k].data(), kPixels, 3);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 7);
  }
};
Pictures& Data() {
  static Pictures p;
  return p;
}

double SecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Decoding one kind; the counter `x_memcpy` is its time over that of a memcpy of the
// decoded bytes, measured in the same run right after it.
void BM_PicDecodeGroupRle(benchmark::State& state) {
  auto& d = Data();
  const auto& code = d.code[state.range(0)];
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeGroupRle3(code.data(), code.size(), d.out.data(), kPixels));
    benchmark::ClobberMemory();
  }
  const double decode = SecondsSince(start) / double(state.iterations());
  const int64_t copies = std::max<int64_t>(state.iterations(), 100);
  const auto copy_start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < copies; ++i) {
    std::memcpy(d.out.data(), d.picture[state.range(0)].data(), kFrameBytes);
    benchmark::ClobberMemory();
  }
  const double copy = SecondsSince(copy_start) / double(copies);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
  state.counters["code_bytes"] = double(code.size());
  state.counters["x_memcpy"] = decode / copy;
}

void BM_PicMemcpyDecodedPicture(benchmark::State& state) {
  auto& d = Data();
  for (auto _ : state) {
    std::memcpy(d.out.data(), d.picture[kTypical].data(), kFrameBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}

void BM_PicDecodeGroupRleReference(benchmark::State& state) {
  auto& d = Data();
  const auto& code = d.code[kTypical];
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeGroupRleReference(code.data(), code.size(), 3, d.out.data(), nullptr, kPixels));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}

void BM_PicMemcpyFrame(benchmark::State& state) {
  auto& d = Data();
  for (auto _ : state) {
    std::memcpy(d.out.data(), d.frame.data(), kFrameBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}

void BM_PicConvertFrame(benchmark::State& state) {
  auto& d = Data();
  for (auto _ : state) {
    ConvertFrameForPresent(d.frame.data(), d.staging.data(), kW, kH);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}

// The render thread's whole share of a present: a staging buffer, the conversion, the
// layout and the hand-over (the fake device takes the frame on the main thread's side).
void BM_PicPresentPath(benchmark::State& state) {
  auto& d = Data();
  ScreenWidth = kW;
  ScreenHeight = kH;
  SetDesktopSizeOverride(1920, 1080);
  CheckDesktopAspect();
  UseFakePresenter(true);
  InitDirect3D(kW, kH, 1);
  for (auto _ : state) {
    PresentFrameDirect3D(0, d.frame.data());
    PresentPendingFrame();
  }
  ReleaseDirect3D();
  UseFakePresenter(false);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
// The same through SDL under its dummy video driver: the software renderer's texture
// upload, copy and present on the main thread's side as well.
void BM_PicPresentPathSdl(benchmark::State& state) {
  auto& d = Data();
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  ScreenWidth = kW;
  ScreenHeight = kH;
  SetDesktopSizeOverride(1920, 1080);
  CheckDesktopAspect();
  MarkMainThread();
  if (!InitVideo() || !CreateGameWindow("bench", kW, kH)) {
    state.SkipWithError("no SDL window under the dummy driver");
    return;
  }
  if (InitDirect3D(kW, kH, 1) != 0) {
    state.SkipWithError("no SDL renderer under the dummy driver");
    ShutdownVideo();
    return;
  }
  for (auto _ : state) {
    PresentFrameDirect3D(0, d.frame.data());
    PresentPendingFrame();
  }
  ReleaseDirect3D();
  ShutdownVideo();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
// What a frame equal to the one shown costs the render thread instead of a present.
void BM_PicUnchangedFrameCheck(benchmark::State& state) {
  auto& d = Data();
  ScreenWidth = kW;
  ScreenHeight = kH;
  SetDesktopSizeOverride(1920, 1080);
  CheckDesktopAspect();
  UseFakePresenter(true);
  InitDirect3D(kW, kH, 1);
  PrepareFramePresent();  // the first frame's render states
  const FramePresent present = PrepareFramePresent();
  uint64_t generation = 0;
  SubmitFramePresent(d.frame.data(), present, &generation);
  NoteFrameShown(d.frame.data(), present, generation);
  for (auto _ : state) benchmark::DoNotOptimize(FrameUnchangedSinceShown(d.frame.data(), present, false));
  if (!FrameUnchangedSinceShown(d.frame.data(), present, false)) state.SkipWithError("the frame counts as changed");
  ForgetShownFrame();
  ReleaseDirect3D();
  UseFakePresenter(false);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
}  // namespace

BENCHMARK(BM_PicMemcpyDecodedPicture);
BENCHMARK(BM_PicDecodeGroupRle)
    ->ArgName("kind")  // flat, runs of 2, 4, 16, 64, photograph, noise, typical
    ->DenseRange(kFlat, kTypical);
BENCHMARK(BM_PicDecodeGroupRleReference);
BENCHMARK(BM_PicMemcpyFrame);
BENCHMARK(BM_PicConvertFrame);
BENCHMARK(BM_PicPresentPath);
BENCHMARK(BM_PicPresentPathSdl);
BENCHMARK(BM_PicUnchangedFrameCheck);
