// One turn of the save screen's hover on a used row (the label laid out, the colour layer
// filled, the thumbnail read from its file) against memcpy of the bytes it moves.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_scene.h"
#include "input/save_stream.h"
#include "platform/files.h"
#include "scene/message_font.h"
#include "screens/save_menu.h"
#include "state/modes.h"
#include "state/save_state.h"

namespace {
constexpr size_t kColourLayerBytes = size_t(880) * 128 * 3;

struct SlotFolder {
  SlotFolder() : scene(5, 3) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/vnrt-save-menu-bench-XXXXXX";
    folder = mkdtemp(pattern);
    old = GetWorkingFolder();
    std::filesystem::create_directories(folder + "/data");
    std::vector<uint8_t> file(kSlotFileSize);
    for (size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i * 13 + 1);
    FILE* f = std::fopen((folder + "/data/save00.odn").c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    SetWorkingFolder(folder);
    parts.assign(ScreenBufferSize(), 0);
    PartsImage = parts.data();
    CreateMessageFont();
    SetupSaveMenu(0, 1);
    // Placed after SetupSaveMenu so that the set-up cannot overwrite it. The row spans 80 to 515
    // across and 80 to 100 down, so the benchmark's point 100, 90 falls inside.
    SaveMenuItems[1] = SaveMenuItem{80, 80, 435, 20, 400, 0, {}, kSaveItemUsedSlot, 0};
    GameMode = kModeLoadMenu;
  }
  ~SlotFolder() {
    FreeSaveMenu();
    DestroyMessageFont();
    // Cleared before the parts vector is destroyed, which happens after this body ends.
    PartsImage = nullptr;
    SetWorkingFolder(old);
    std::filesystem::remove_all(folder);
  }
  // Declared first, so it is built before the other members and destroyed after them.
  BenchScene scene;
  std::vector<uint8_t> parts;
  std::string folder, old;
};

SlotFolder& Folder() {
  static SlotFolder f;
  return f;
}

void BM_SaveMenuHoverUsedRow(benchmark::State& state) {
  // Builds the folder, font and menu on the first call, outside the timed loop.
  Folder();
  for (auto _ : state) {
    HoverSaveMenu(100, 90);
    benchmark::DoNotOptimize(PartsImage);
  }
}

void BM_SaveMenuHoverMemcpy(benchmark::State& state) {
  // Thumbnail plus colour layer, the latter 880 * 128 * 3 = 337920 bytes. Neither benchmark
  // reports a byte rate, so compare their times per iteration.
  std::vector<uint8_t> from(kThumbnailBytes + kColourLayerBytes, 7), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
}
}  // namespace

BENCHMARK(BM_SaveMenuHoverUsedRow);
BENCHMARK(BM_SaveMenuHoverMemcpy);
