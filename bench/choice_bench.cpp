// The choice screens on a full 1024 x 768 scene (background, a background change in
// progress, the message band and two lines of text) against the scene alone: the custom
// window with four windows, the hover look and four 26-cell texts; the button layer with
// four buttons, their texts and the countdown bar.
#include <benchmark/benchmark.h>

#include "bench/bench_scene.h"

#include <cstring>
#include <vector>

#include "bench/bench_scene.h"
#include "core/compositor.h"
#include "core/cpu.h"
#include "core/game_state.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "scene/choice_window.h"
#include "scene/transition.h"
#include "screens/window_color.h"
#include "state/choice.h"
#include "state/parts.h"

namespace {

struct ChoiceScene : BenchScene {
  ChoiceScene() : BenchScene(17, 3) {
    const size_t sheet = size_t(kChoiceSheetWidth) * kChoiceSheetHeight * 3;
    ChoiceSheetImage = Take(sheet + 8, 5, 7);
    ChoiceSheetMask = Take(sheet + 8, 19, 1);
    ChoiceTextColorRow = Take(1024 * 3, 0, 0);

    // The custom window: four 360 x 64 windows, the hover look on the second, 26 cells each.
    for (int k = 1; k < kChoiceWindowCount; ++k) {
      ChoiceWindowLook[k] = {332, 210 + 90 * k, 360, 64, 0, 0, {}, 1, {}, 0};
      ChoiceFont[k] = {356, 226 + 90 * k};
      for (int c = 0; c < 26; ++c) {
        ChoiceTexts[k][2 * c] = char(0x81);
        ChoiceTexts[k][2 * c + 1] = char(0xA1);
      }
    }
    ChoiceHoverLook = {332, 390, 360, 64, 0, 100, 1, 2};

    // Four settled buttons with their texts and a countdown that never runs out.
    for (int i = 0; i < kChoiceButtonCount; ++i) {
      ScreenObjectTable[i] = PartRecord{186, 126 + 107 * i, 664, 48, 186, 48, 0, 0, 1, 0, 0, 0};
      for (int c = 0; c < 26; ++c) {
        ChoiceTexts[i][2 * c] = char(0x81);
        ChoiceTexts[i][2 * c + 1] = char(0xA1);
      }
    }
    ScreenObjectTable[kObjChoiceBar] = PartRecord{0, 400, 800, 32, 0, 340, 0, 20, kChoiceBarCounting, 255, 0, INT32_MAX};
    ScreenObjectTable[kObjChoiceBarFrame] = PartRecord{0, 400, 800, 32, 0, 372, 0, 0, 1, 0, 0, 99};
  }
};

ChoiceScene& TheChoiceScene() {
  static ChoiceScene scene;
  return scene;
}

void SetButtons(bool shown) {
  TransitionRecord& r = Rec(kRecChoiceButtons);
  r.State = shown ? 1 : 0;
  r.Id = 2;
  r.Rate = 4;
}

void BM_ChoiceSceneAlone(benchmark::State& state) {
  TheChoiceScene();
  GameMode = kModeStory;
  SetButtons(false);
  for (auto _ : state) {
    ComposeSceneFrame();
    benchmark::ClobberMemory();
  }
}

void BM_ChoiceWindowFrame(benchmark::State& state) {
  TheChoiceScene();
  GameMode = kModeCustomSelect;
  SetButtons(false);
  for (auto _ : state) {
    DrawChoiceWindow();
    benchmark::ClobberMemory();
  }
}

void BM_ChoiceButtonFrame(benchmark::State& state) {
  TheChoiceScene();
  GameMode = kModeChoice3;
  SetButtons(true);
  for (auto _ : state) {
    ComposeSceneFrame();
    benchmark::ClobberMemory();
  }
  SetButtons(false);
}

}  // namespace

BENCHMARK(BM_ChoiceSceneAlone);
BENCHMARK(BM_ChoiceWindowFrame);
BENCHMARK(BM_ChoiceButtonFrame);
