// The screen effects over a 1024 x 768 screen against memcpy of one frame: the post-effects
// (four-way shake, negative), one step of each wipe (masked change, pattern fade, negative,
// slideshow) and a disk-frame change of an animation slot from a cached file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_scene.h"
#include "core/post_effects.h"
#include "scene/anime_slots.h"
#include "scene/screen_effects.h"
#include "state/scene_state.h"

namespace {

// Adds the wipe buffers and the frame file to the shared scene. The base is built first, so the
// screen size is already set when ScreenBufferSize is called here. Its arguments 0, 0 leave the
// work buffer all zero.
struct Scene : BenchScene {
  std::vector<uint8_t> copy_src, copy_dst;
  std::string folder;

  Scene() : BenchScene(0, 0) {
    copy_src.assign(size_t(1024) * 768 * 3, 1);
    copy_dst.assign(copy_src.size(), 0);
    // Every rule byte 255: each wipe step works on every pixel.
    RuleMaskBuffer = Take(ScreenBufferSize(), 0, 255);
    LayerImage1 = Take(ScreenBufferSize(), 5, 3);
    LayerMask1 = Take(ScreenBufferSize(), 0, 0);
    GameMode = kModeStory;
    // Two raw frames in a folder of their own, read once so they are cached.
    char name[] = "/tmp/vnrt-bench-XXXXXX";
    // mkdtemp writes the final name into the array, and chdir makes the plain file name below land
    // in that folder. The folder is recorded only if both succeed, so the destructor never removes
    // anything else.
    if (mkdtemp(name) && chdir(name) == 0) {
      folder = name;
      if (std::FILE* f = std::fopen("data05.odn", "wb")) {
        // The same 2,359,296 bytes are written twice, giving raw frames 0 and 1.
        std::fwrite(copy_src.data(), 1, copy_src.size(), f);
        std::fwrite(copy_src.data(), 1, copy_src.size(), f);
        std::fclose(f);
      }
    }
  }
  ~Scene() {
    if (!folder.empty()) {
      // The file goes first, because rmdir removes only an empty folder.
      std::remove((folder + "/data05.odn").c_str());
      rmdir(folder.c_str());
    }
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_EffectsMemcpyFrame(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    std::memcpy(s.copy_dst.data(), s.copy_src.data(), s.copy_src.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.copy_src.size()));
}

void BM_EffectsFourWayShake(benchmark::State& state) {
  TheScene();
  // The state value selects the effect: 0x4000000 here, 0x8000000 for the negative. It is set
  // once, before timing.
  Rec(kRecTimedEffect) = {8, 0, 0, 0, 0, 0, 0, 0, 0x4000000, 0};
  for (auto _ : state) {
    ApplyScreenEffects();
    benchmark::ClobberMemory();
  }
  // The record is global, so it is cleared to keep this effect out of the benchmarks that follow.
  Rec(kRecTimedEffect) = TransitionRecord{};
}

void BM_EffectsNegative(benchmark::State& state) {
  TheScene();
  Rec(kRecTimedEffect) = {0, 0, 0, 0, 0, 0, 0, 0, 0x8000000, 0};
  for (auto _ : state) {
    ApplyScreenEffects();
    benchmark::ClobberMemory();
  }
  Rec(kRecTimedEffect) = TransitionRecord{};
}

void BM_EffectsMaskChangeStep(benchmark::State& state) {
  TheScene();
  TransitionRecord& r = Rec(kRecMaskChange);
  for (auto _ : state) {
    // Set again on every pass, so each one times the same step from 255, whatever the last step
    // left in the record. The few stores are tiny beside a full screen of pixels.
    r = {0, 0, 0, 0, 0, 0, 255, 0, 8, 0};
    StepMaskTransition();
    benchmark::ClobberMemory();
  }
  r = TransitionRecord{};
}

void BM_EffectsPatternFadeStep(benchmark::State& state) {
  TheScene();
  TransitionRecord& p = Overlay(kOvlPatternFade);
  for (auto _ : state) {
    // Starts the fade afresh for each pass, as in the masked change; only here the record is an
    // overlay.
    p = {0, 0, 0, 0, 0, 0, 255, 0, 8, 0};
    StepPatternFade();
    benchmark::ClobberMemory();
  }
  p = TransitionRecord{};
}

void BM_EffectsNegativeWipeStep(benchmark::State& state) {
  TheScene();
  for (auto _ : state) {
    // This wipe keeps its progress in three globals instead of a record, so all three are set back
    // before each step.
    NegaState = 8;
    NegaLevel = 255;
    NegaStep = 1;
    StepNegaEffect();
    benchmark::ClobberMemory();
  }
  NegaState = NegaLevel = NegaStep = 0;
}

void BM_EffectsSlideshowWipeStep(benchmark::State& state) {
  TheScene();
  TransitionRecord& r = Rec(kRecSlideshow);
  SlideshowRunning = 1;
  for (auto _ : state) {
    // Only the record is set back on each pass. SlideshowRunning stays 1 through the loop and is
    // cleared with the record at the end.
    r = {2, 0, 0, 0, 0, 0, 255, 0, 4, 1};
    StepSlideshow();
    benchmark::ClobberMemory();
  }
  r = TransitionRecord{};
  SlideshowRunning = 0;
}

void BM_EffectsDiskFrameChange(benchmark::State& state) {
  TheScene();
  AnimeObjectRecord& slot = AnimeObject[0];
  // Cleared first, so that nothing but the fields set below differs from a fresh slot.
  slot = AnimeObjectRecord{};
  // Raw frame 1 is the second of the two frames Scene wrote to data05.odn.
  slot.Frames[1].RawFrame = 1;
  slot.LastIndex = 2;
  slot.Mode = 0x100;
  // Unlike the wipe steps, the slot is not set back between passes: each tick carries on from the
  // one before.
  for (auto _ : state) {
    TickAnimeObjects();
    benchmark::ClobberMemory();
  }
  slot = AnimeObjectRecord{};
}

}  // namespace

BENCHMARK(BM_EffectsMemcpyFrame);
BENCHMARK(BM_EffectsFourWayShake);
BENCHMARK(BM_EffectsNegative);
BENCHMARK(BM_EffectsMaskChangeStep);
BENCHMARK(BM_EffectsPatternFadeStep);
BENCHMARK(BM_EffectsNegativeWipeStep);
BENCHMARK(BM_EffectsSlideshowWipeStep);
BENCHMARK(BM_EffectsDiskFrameChange);
