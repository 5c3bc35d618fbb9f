// The full 1024 x 768 scene the composing benchmarks draw over: the screen buffers filled
// with patterns, the background shown, a background change in progress, the message band
// and two full lines of text with their shadow.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/cpu.h"
#include "core/game_state.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "scene/transition.h"
#include "screens/window_color.h"

struct BenchScene {
  std::vector<std::vector<uint8_t>> storage;

  // A buffer of `size` bytes holding i * mul + add, kept for the whole run.
  uint8_t* Take(size_t size, int mul, int add) {
    storage.emplace_back(size);
    std::vector<uint8_t>& b = storage.back();
    for (size_t i = 0; i < size; ++i) b[i] = uint8_t(i * size_t(mul) + size_t(add));
    return b.data();
  }

  // The work buffer's pattern differs by benchmark.
  BenchScene(int work_mul, int work_add) {
    ProbeCpu();
    ScreenWidth = 1024;
    ScreenHeight = 768;
    ScreenMetrics = MetricsForWidth(1024);
    const size_t s = ScreenBufferSize(), g = GlyphBufferSize();
    BackGroundBuffer = Take(s, 7, 1);
    NextBackGroundBuffer = Take(s, 13, 5);
    LayerImage0 = Take(s, 3, 9);
    LayerMask0 = Take(s, 11, 2);
    WorkBuffer = Take(LargeBufferSize(), work_mul, work_add);
    GlyphBuffer = Take(g, 0, 200);
    GlyphMask = Take(g, 29, 0);
    FrameBuffer = Take(s, 0, 0);
    std::memset(TransitionTable, 0, sizeof(TransitionTable));
    TextShadow = 1;
    CurrentWindowColor = {0, 0, 0, 200};
    Rec(kRecBackground) = {0, 0, 0, 0, 0, 0, 255, 1, 1, 0};
    Rec(kRecBackgroundChange) = {0, 0, 0, 0, 0, 0, 128, 0, 8, 2800};  // a cross-fade half way
    Rec(kRecWindow) = {0, 0, 0, 0, 0, 166, 255, 0, 1, 0};
    Rec(kRecText) = {175, 88, 1, 0, 0, 52, 255, 0, 1, 52};  // two full lines
  }
};
