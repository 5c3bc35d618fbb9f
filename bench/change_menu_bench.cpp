// The change menu's ten 160 x 48 buttons at full level against the same rows blended by
// BlendSpanMasked directly.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_scene.h"
#include "core/blend.h"
#include "screens/change_menu.h"
#include "state/change_menu.h"
#include "state/screen_buffers.h"
#include "state/script_state.h"

namespace {
constexpr int kW = 160, kH = 48;

// Ten buttons in two rows, their sheet and mask patterned; the pointer inside at level 255.
void TenButtons() {
  // The globals point into buffers this scene owns, so it is static. The ready flag keeps a second
  // benchmark from taking further buffers.
  static BenchScene scene(17, 3);
  static bool ready = false;
  if (ready) return;
  ready = true;
  ChangeMenuImage = scene.Take(ScreenBufferSize(), 5, 1);
  ChangeMenuMask = scene.Take(ScreenBufferSize(), 3, 7);
  ChangeMenuSetup = ChangeMenuSetupRecord{0, 500, 1024, 268, kChangeMenuButtons, 1, 0, 0, 50};
  // Five buttons to a row: i = 7 is column 2, row 1, so it sits at 416, 620 and reads its picture
  // from 320, 96.
  for (int i = 0; i < kChangeMenuButtons; ++i)
    ChangeMenuButton[i] = {16 + (i % 5) * 200, 520 + (i / 5) * 100, kW, kH, (i % 5) * 160, (i / 5) * 96};
  // Buttons 1 and 4 draw the second picture of their sheet cell. Cells are 96 rows apart and hold
  // two pictures of 48 rows.
  OmakeTable[0][1] = OmakeTable[0][4] = 1;
  ChangeMenuInside = 1;
  ChangeMenuLevel = 255;
}

void BM_ChangeMenuDraw(benchmark::State& state) {
  TenButtons();
  for (auto _ : state) {
    DrawChangeMenu(FrameBuffer);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kChangeMenuButtons * kW * kH * 3);
}
BENCHMARK(BM_ChangeMenuDraw);

void BM_ChangeMenuRowsDirect(benchmark::State& state) {
  TenButtons();
  for (auto _ : state) {
    for (int i = 0; i < kChangeMenuButtons; ++i) {
      const ChangeMenuButtonRecord& b = ChangeMenuButton[i];
      // Picks the picture within the cell: button 1 has SourceY 0 and its flag set, so it reads
      // from row 48.
      const int sy = b.SourceY + (OmakeTable[0][i] ? b.Height : 0);
      for (int r = 0; r < b.Height; ++r) {
        const size_t d = PixelOffset(b.X, b.Y + r), s = PixelOffset(b.SourceX, sy + r);
        // 160 * 3 = 480 bytes a row at 255, the same level TenButtons puts in ChangeMenuLevel.
        BlendSpanMasked(FrameBuffer + d, ChangeMenuImage + s, ChangeMenuMask + s, kW * 3, 255);
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kChangeMenuButtons * kW * kH * 3);
}
BENCHMARK(BM_ChangeMenuRowsDirect);
}  // namespace
