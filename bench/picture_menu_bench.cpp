// The process menu's and the custom menu's composers at 1024 x 768 against a copy of one
// frame: the process menu with 16 sprite parts, the sound-test mark and the highlight (no
// characters), the custom menu with its highlight.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_scene.h"
#include "screens/custom_menu.h"
#include "screens/process_menu.h"
#include "state/menu_screens.h"
#include "state/modes.h"

namespace {

size_t FrameBytes() { return size_t(ScreenWidth) * size_t(ScreenHeight) * 3; }

BenchScene& Scene() {
  static BenchScene scene(17, 3);
  return scene;
}

void ProcessMenuScene() {
  Scene();
  Rec(kRecBackgroundChange) = {};
  Rec(kRecScreenFade) = {};
  for (int i = 0; i < kSpritePartCount; ++i)
    SpritePart[i] = {16 + (i % 8) * 120, 40 + (i / 8) * 300, 96, 64, (i % 4) * 96, 0, 1};
  SoundTestMark = {900, 700, 32, 32, 0, 200, 1};
  ProcessHighlight = {400, 400, 128, 48, 0, 300, 1};
  ProcessHoverOwner = -1;
  GameMode = kModeProcessMenu;
}

void BM_DrawProcessMenu(benchmark::State& state) {
  ProcessMenuScene();
  for (auto _ : state) {
    DrawProcessMenu();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FrameBytes()));
}

void BM_DrawCustomMenu(benchmark::State& state) {
  Scene();
  Rec(kRecScreenFade) = {};
  Rec(kRecHoverHighlight) = {400, 400, 0, 300, 128, 48, 1, 0, 0, 0};
  GameMode = kModeCustomMenu;
  for (auto _ : state) {
    DrawCustomMenu();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FrameBytes()));
}

void BM_PictureMenuMemcpyFrame(benchmark::State& state) {
  Scene();
  std::vector<uint8_t> dst(FrameBytes());
  for (auto _ : state) {
    std::memcpy(dst.data(), BackGroundBuffer, dst.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FrameBytes()));
}

}  // namespace

BENCHMARK(BM_PictureMenuMemcpyFrame);
BENCHMARK(BM_DrawProcessMenu);
BENCHMARK(BM_DrawCustomMenu);
