// The scene compositor on a full 1024 x 768 scene (background, a background change in
// progress, the message band and two lines of text with their shadow) against memcpy of
// one frame; and the same scene in the demo's message window: the window picture and its
// bar buttons of a window definition, the name plate and the page-wait icon.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_scene.h"
#include "core/compositor.h"
#include "core/cpu.h"
#include "core/game_state.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "scene/transition.h"
#include "scene/window_layout.h"
#include "state/message.h"
#include "state/parts.h"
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

// The demo's window definition as an unmasked archive of one block.
std::string WindowDefinitionArchive() {
  const std::string block =
      "%SetWindowPos(32,560,960,196,32,561,0,0);\n"
      "%SetFontPosition(80,624);\n"
      "%SetNamePosition(48,524);\n"
      "%SetWindowMenu_ICON(944,716,32,32,0,300,6);\n"
      "%SetWindowMenu_QSAVE(728,720,64,20,0,421,0,445,1);\n"
      "%SetWindowMenu_QLOAD(800,720,64,20,64,421,64,445,1);\n"
      "%SetWindowMenu_EXIT(872,720,64,20,128,421,128,445,1);\n"
      "%SetWindowMenu_SAVE(584,720,64,20,0,421,0,445,1);\n"
      "%SetWindowMenu_LOAD(656,720,64,20,64,421,64,445,1);\n"
      "%SetWindowMenu_OPTION(544,716,32,32,0,300,0,300,1);\n"
      "$";
  return "0000000000000000" "00000000ffffffff" + block;
}

void BM_ComposeWindowPictureFrame(benchmark::State& state) {
  TheScene();
  const std::string archive = WindowDefinitionArchive();
  if (!ApplyWindowDefinition(archive.c_str(), archive.size(), 0) || !EnsureWindowImages()) {
    state.SkipWithError("no window definition");
    return;
  }
  for (size_t i = 0; i < size_t(WindowImageWidth) * WindowImageHeight * 3; ++i) {
    WindowImage[i] = uint8_t(i * 5 + 3);
    WindowMask[i] = uint8_t(i * 17);
  }
  Overlay(kOvlCustomWindow).State = 1;
  Rec(kRecButtonBar).State = 1;
  Rec(kRecButtonBar).Id = 255;
  Rec(kRecWindow).State = 1;
  Rec(kRecNamePlate) = {48, 524, 256, 32, 0, 480, 255, 1, 1, 0};
  Rec(kRecHoverHighlight).State = 1;
  ClickWaitCount = 1;
  for (auto _ : state) {
    ComposeSceneFrame();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 768 * 3);
  ClickWaitCount = 0;
  Rec(kRecHoverHighlight).State = 0;
  Rec(kRecNamePlate).State = 0;
  Rec(kRecButtonBar).State = 0;
  Overlay(kOvlCustomWindow).State = 0;
  ClearWindowDefinitionRecords();
}

}  // namespace

BENCHMARK(BM_ComposeMemcpyFrame);
BENCHMARK(BM_ComposeSceneFrame);
BENCHMARK(BM_ComposeWindowPictureFrame);
