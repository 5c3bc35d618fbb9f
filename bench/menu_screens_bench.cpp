// The flow chart with 127 objects and 200 routes covering the screen, one soft pattern step
// over the 1024 x 768 rule picture, and the system menu blended through that mask, each
// against a memcpy of one frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_scene.h"
#include "screens/chart.h"
#include "screens/system_menu.h"
#include "state/chart.h"
#include "state/modes.h"
#include "state/system_menu.h"

namespace {

BenchScene& Scene() {
  static BenchScene scene(17, 3);
  static bool ready = false;
  if (!ready) {
    const size_t s = ScreenBufferSize();
    LayerImage1 = scene.Take(PictureBufferSize(), 5, 3);
    LayerMask1 = scene.Take(PictureBufferSize(), 9, 1);
    LayerImage2 = scene.Take(PictureBufferSize(), 7, 2);
    LayerMask2 = scene.Take(PictureBufferSize(), 3, 4);
    PartsImage = scene.Take(PictureBufferSize(), 1, 0);
    PartsMask = scene.Take(s, 0, 0);
    RuleMaskBuffer = scene.Take(s, 1, 0);
    ready = true;
  }
  return scene;
}

// 127 objects of 80 x 63 (64 rows) in a grid over the screen, 200 routes of 64 x 47 between them.
void FullChart() {
  Scene();
  GameMode = kModeChart;
  std::memset(TransitionTable, 0, sizeof TransitionTable);
  for (int i = 0; i < kChartObjectsDrawn; ++i)
    ChartObject[i] = ChartObjectRecord{(i % 12) * 85, (i / 12) * 70, 80, 63, 0, 0, 128, 64, 0, 1};
  for (int i = 0; i < kRoutesDrawn; ++i)
    RouteObject[i] = ChartPiece{(i % 15) * 68, (i / 15) * 57, 64, 47, (i % 4) * 64, 0, 2, 0, 0};
  ChartPositionMarker = ChartPiece{0, 0, 80, 63, 0, 100, 1, 0, 0};
  ChartHighlight = ChartPiece{85, 0, 80, 63, 64, 0, 1, 0, 0};
  ChartPreview = ChartPiece{kChartPreviewX, kChartPreviewY, 128, 64, 0, 0, 1, 0, 0};
  ChartValueDisplay = ChartPiece{900, 20, 16, 24, 0, 80, 1, 0, 123};
}

void BM_DrawChart(benchmark::State& state) {
  FullChart();
  for (auto _ : state) {
    DrawChart();
    benchmark::ClobberMemory();
  }
}

void BM_PatternStep(benchmark::State& state) {
  Scene();
  GameMode = kModeSystemMenuFadeIn;
  for (auto _ : state) {
    Rec(kRecScreenFade).State = kFadePatternBit;
    Overlay(kOvlPatternFade) = TransitionRecord{0, 0, 0, 0, 0, 0, 100, 0, kPatternSoft, 8};
    StepSystemMenuFade();
    benchmark::ClobberMemory();
  }
}

// The menu in its pattern fade: twelve objects of 64 x 32, the fixed piece, the fade through the mask.
void BM_DrawSystemMenu(benchmark::State& state) {
  Scene();
  GameMode = kModeSystemMenuFadeIn;
  SystemMenuPin[0] = SystemMenuPinRecord{0, 0, 64, 32, 64, 0, 0};
  for (int i = 0; i < 12; ++i)
    SystemMenuObject[i] = SystemMenuObjectRecord{100 + (i % 4) * 200, 100 + (i / 4) * 100, 100 + (i % 4) * 200,
                                                 100 + (i / 4) * 100, 0, kSystemMenuObjectPresent, i + 1, 255};
  Rec(kRecScreenFade).State = kFadePatternBit;
  for (auto _ : state) {
    DrawSystemMenu();
    benchmark::ClobberMemory();
  }
  Rec(kRecScreenFade).State = 0;
}

void BM_MenuScreensFrameMemcpy(benchmark::State& state) {
  Scene();
  const size_t bytes = size_t(ScreenWidth) * size_t(ScreenHeight) * 3;
  std::vector<uint8_t> src(bytes, 1), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_DrawChart);
BENCHMARK(BM_PatternStep);
BENCHMARK(BM_DrawSystemMenu);
BENCHMARK(BM_MenuScreensFrameMemcpy);
