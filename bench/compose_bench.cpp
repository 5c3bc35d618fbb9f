// The scene compositor on a full 1024 x 768 scene (background, a background change in
// progress, the message band and two lines of text with their shadow) against memcpy of
// one frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/compositor.h"
#include "core/cpu.h"
#include "core/game_state.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "scene/transition.h"
#include "screens/window_color.h"

namespace {

struct Scene {
  std::vector<std::vector<uint8_t>> storage;
  std::vector<uint8_t> copy_src, copy_dst;

  uint8_t* Take(size_t size, int mul, int add) {
    storage.emplace_back(size);
    std::vector<uint8_t>& b = storage.back();
    for (size_t i = 0; i < size; ++i) b[i] = uint8_t(i * size_t(mul) + size_t(add));
    return b.data();
  }

  Scene() {
    ProbeCpu();
    ScreenWidth = 1024;
    ScreenHeight = 768;
    ScreenMetrics = MetricsForWidth(1024);
    const size_t s = ScreenBufferSize(), g = GlyphBufferSize();
    BackGroundBuffer = Take(s, 7, 1);
    NextBackGroundBuffer = Take(s, 13, 5);
    LayerImage0 = Take(s, 3, 9);
    LayerMask0 = Take(s, 11, 2);
    WorkBuffer = Take(LargeBufferSize(), 0, 0);
    GlyphBuffer = Take(g, 0, 200);
    GlyphMask = Take(g, 29, 0);
    FrameBuffer = Take(s, 0, 0);
    copy_src.assign(size_t(1024) * 768 * 3, 1);
    copy_dst.assign(copy_src.size(), 0);

    std::memset(TransitionTable, 0, sizeof(TransitionTable));
    GameMode = 0;
    TextShadow = 1;
    CurrentWindowColor = {0, 0, 0, 200};
    TransitionTable[1] = {0, 0, 0, 0, 0, 0, 255, 1, 1, 0};   // background shown
    TransitionTable[2] = {0, 0, 0, 0, 0, 0, 128, 0, 8, 2800};  // cross-fade in progress
    TransitionTable[5] = {0, 0, 0, 0, 0, 166, 255, 0, 1, 0};  // message window
    TransitionTable[6] = {175, 88, 1, 0, 0, 52, 255, 0, 1, 52};  // two full lines of text
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_ComposeMemcpyFrame(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    std::memcpy(s.copy_dst.data(), s.copy_src.data(), s.copy_src.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.copy_src.size()));
}

void BM_ComposeSceneFrame(benchmark::State& state) {
  TheScene();
  for (auto _ : state) {
    ComposeSceneFrame();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 768 * 3);
}

}  // namespace

BENCHMARK(BM_ComposeMemcpyFrame);
BENCHMARK(BM_ComposeSceneFrame);
