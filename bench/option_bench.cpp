// The option screen with every button, notch and slider drawn, and the backlog with five
// full rows, at 1024 x 768, against a copy of one frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_scene.h"
#include "core/game_state.h"
#include "platform/system.h"
#include "screens/backlog.h"
#include "screens/option_screen.h"
#include "state/option_screen.h"
#include "state/settings.h"

namespace {

BenchScene& Scene() {
  static BenchScene scene(17, 3);
  static bool ready = false;
  // The guard lets every set-up function call Scene() freely without taking new buffers each time.
  if (!ready) {
    PartsImage = scene.Take(ScreenBufferSize(), 5, 7);
    PartsMask = scene.Take(ScreenBufferSize(), 9, 1);
    ready = true;
  }
  return scene;
}

void FullOptionScreen() {
  Scene();
  OptionTables = {};
  SoundSettings.MusicOn = SoundSettings.EffectsOn = 1;
  SoundSettings.MusicLevel = SoundSettings.EffectLevel = 20;
  TextShadow = 1;
  // 240 buttons of 48 x 24 in a grid: switches, choices and notches.
  const int32_t kinds[] = {kOptMusicNotch, kOptEffectNotch, kOptShadow, kOptMusicSwitch, 0x41, kOptWindowed};
  // The bound is inclusive. With 240 buttons the last one starts at 966, 456 and ends at 1014,
  // 480, inside the screen and above the sliders, which start at 520.
  for (int i = 0; i <= kOptionDrawLast; ++i)
    OptionTables.Buttons[i] = {16 + (i % 20) * 50, 16 + (i / 20) * 40, 48, 24, 0, 400, 0, 440, kinds[i % 6], 0};
  for (int k = 0; k < 4; ++k)
    OptionTables.Buttons[kColourSliderFirst + k] = {300, 520 + 30 * k, 16, 16, 0, 480, 0, 0, 1, 128};
  OptionTables.WindowSample = {600, 520, 256, 96, 0, 500, 0, 0, 1, 0};
  OptionTables.PopUps[5] = {500, 650, 400, 80, 0, 600, 0, 0, 1, 0};
  // This must match the one PopUps entry filled above, index 5.
  OptionScreenState.HoverId = 5;
  OptionScreenState.Highlight = {216, 16, 48, 24, 0, 440, 8};
  // Taken only while the pointer is null, so a repeated set-up keeps the existing picture.
  if (!OptionBackground) OptionBackground = Scene().Take(ScreenBufferSize(), 3, 3);
}

void BM_DrawOptionScreen(benchmark::State& state) {
  FullOptionScreen();
  for (auto _ : state) {
    DrawOptionScreen();
    benchmark::ClobberMemory();
  }
}

void FullBacklog() {
  Scene();
  FullLogEnabled = 1;
  // The background picture is missing here: its message is recorded, not shown.
  SetMessageBoxMode(MessageBoxMode::Record);
  SetupBacklog(0, 0, 0, 0, 0);
  // Takes away what SetupBacklog recorded, and the next line clears any request to quit, so that
  // neither carries over into the drawing.
  TakeRecordedMessageBoxes();
  QuitRequested = 0;
  // The state is written after SetupBacklog so that the set-up cannot replace these values.
  BacklogState.Rows = 5;
  for (int r = 0; r < kBacklogRingRows; ++r) {
    BacklogRowRecord& row = BacklogState.Ring[r];
    row.CellCount = 78;
    // The bytes 0x82 0xa0 form one two-byte Shift-JIS character. Testing c + 1 keeps the second
    // byte inside the array even if its size is odd.
    for (int c = 0; c + 1 < kBacklogPreparedBytes; c += 2) {
      row.Prepared[c] = char(0x82);
      row.Prepared[c + 1] = char(0xa0);
    }
    row.VoiceNumber = 1;
    std::memset(BacklogBuffers.RowText[r], 0x80, GlyphBufferSize());
  }
  BacklogState.Count = 100;
  BacklogState.Step = 5.12f;
}

void BM_DrawBacklog(benchmark::State& state) {
  FullBacklog();
  for (auto _ : state) {
    DrawBacklog();
    benchmark::ClobberMemory();
  }
}

void BM_OptionFrameMemcpy(benchmark::State& state) {
  // Called for its set-up alone, before the screen buffer size is read.
  Scene();
  std::vector<uint8_t> src(ScreenBufferSize(), 1), dst(ScreenBufferSize());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_DrawOptionScreen);
BENCHMARK(BM_DrawBacklog);
BENCHMARK(BM_OptionFrameMemcpy);
