// Decoding a 1024 x 768 run-length picture against memcpy of its decoded bytes, and the
// present path (FrameBuffer converted into the texture layout and handed over) against
// memcpy of the frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/group_rle.h"
#include "core/picture_presenter.h"
#include "core/system_ini.h"
#include "core/display_modes.h"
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

struct Pictures {
  std::vector<uint8_t> typical, typical_code, noise_code, out, frame, staging;
  Pictures() : out(kFrameBytes + 8), frame(kFrameBytes + 8), staging(kPixels * 4) {
    typical = MakePicture(false);
    typical_code = EncodeGroupRle(typical.data(), kPixels, 3);
    std::vector<uint8_t> noise = MakePicture(true);
    noise_code = EncodeGroupRle(noise.data(), kPixels, 3);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 7);
  }
};
Pictures& Data() {
  static Pictures p;
  return p;
}

void BM_PicMemcpyDecodedPicture(benchmark::State& state) {
  auto& d = Data();
  for (auto _ : state) {
    std::memcpy(d.out.data(), d.typical.data(), kFrameBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}

void BM_PicDecodeGroupRleTypical(benchmark::State& state) {
  auto& d = Data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeGroupRle3(d.typical_code.data(), d.typical_code.size(), d.out.data(), kPixels));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
  state.counters["code_bytes"] = double(d.typical_code.size());
}

void BM_PicDecodeGroupRleNoise(benchmark::State& state) {
  auto& d = Data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeGroupRle3(d.noise_code.data(), d.noise_code.size(), d.out.data(), kPixels));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}

void BM_PicDecodeGroupRleReference(benchmark::State& state) {
  auto& d = Data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeGroupRleReference(d.typical_code.data(), d.typical_code.size(), 3, d.out.data(),
                                                     nullptr, kPixels));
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
}  // namespace

BENCHMARK(BM_PicMemcpyDecodedPicture);
BENCHMARK(BM_PicDecodeGroupRleTypical);
BENCHMARK(BM_PicDecodeGroupRleNoise);
BENCHMARK(BM_PicDecodeGroupRleReference);
BENCHMARK(BM_PicMemcpyFrame);
BENCHMARK(BM_PicConvertFrame);
BENCHMARK(BM_PicPresentPath);
