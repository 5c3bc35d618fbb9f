// The scene compositor on a full 1024 x 768 scene (background, a background change in
// progress, the message band and two lines of text with their shadow) against memcpy of
// one frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_scene.h"
#include "core/compositor.h"
#include "core/cpu.h"
#include "core/game_state.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "scene/transition.h"
#include "screens/window_color.h"

namespace {

struct Scene : BenchScene {
  std::vector<uint8_t> copy_src, copy_dst;

  Scene() : BenchScene(0, 0) {
    copy_src.assign(size_t(1024) * 768 * 3, 1);
    copy_dst.assign(copy_src.size(), 0);
    GameMode = kModeStory;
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
