// The menu layers of a full menu against a copy of the bytes they cover, and a menu block
// run from a 256 KB definition archive against reading that file and copying its bytes.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_scene.h"
#include "core/mode_layers.h"
#include "platform/files.h"
#include "screens/screen_definition.h"
#include "script/text_archive.h"
#include "state/parts.h"

namespace {

// 48 objects of 64 x 32 and 24 buttons in a grid, the hover highlight on link 3.
int64_t FullMenu() {
  // Built on the first call and kept until exit, so both benchmarks share one scene. The tables
  // below are global and are filled again on each call.
  static BenchScene scene(17, 3);
  GameMode = kModeMenu;
  Rec(kRecScreenObjects).State = 1;
  int64_t pixels = 0;
  for (int i = 0; i < kScreenObjectCount; ++i) {
    ScreenObjectTable[i] = PartRecord{16 + (i % 8) * 120, 40 + (i / 8) * 100, 64, 32, (i % 4) * 64, 0, 0, 0,
                                      i % 5 == 0 ? 2 : 1, i * 7, 0, 0};
    // An object with i % 5 == 0 counts once per decimal digit of its value i * 7: i = 15 gives
    // 105, three digits, so 3 * 64 * 32 = 6144 pixels. Zero still counts as one digit.
    const int v = i * 7, digits = v >= 100 ? 3 : v >= 10 ? 2 : 1;
    pixels += (i % 5 == 0 ? digits : 1) * 64 * 32;
  }
  for (int i = 0; i < 24; ++i)
    MenuButtonTable[i] = PartRecord{16 + (i % 8) * 120, 40 + (i / 8) * 100, 64, 32, 0, 0, 0, 64, 1, i, 0, 0};
  // The position 136, 40 is the grid cell of index 1. The closing 3 is the index of the
  // MenuLinkTable entry filled next, so the two must change together.
  TransitionRecord& h = Rec(kRecHoverHighlight);
  h = TransitionRecord{136, 40, 0, 64, 64, 32, 255, 0, 1, 3};
  MenuLinkTable[3] = PartRecord{900, 700, 16, 16, 0, 100, 0, 0, 16, 24, 0, 12};
  pixels += 64 * 32 + 5 * 16 * 17;
  // With 48 objects this is 64 * 2048 + 2048 + 1360 = 134480 pixels; the callers multiply by 3 to
  // get bytes.
  return pixels;
}

void BM_MenuLayers(benchmark::State& state) {
  const int64_t pixels = FullMenu();
  for (auto _ : state) {
    DrawModeLayers();
    DrawMenuHoverLayers();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * pixels * 3);
}

void BM_MenuLayersMemcpy(benchmark::State& state) {
  const int64_t bytes = FullMenu() * 3;
  std::vector<uint8_t> src(size_t(bytes), 1);
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), size_t(bytes));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

constexpr size_t kArchiveBytes = 256 * 1024;

// A 256 KB data06.odn whose block 0 holds 200 statements, the rest commentary.
struct MenuArchive {
  std::string folder = "/tmp/vnrt-bench-menu-" + std::to_string(::getpid());
  MenuArchive() {
    std::string block;
    for (int i = 0; i < 200; ++i) {
      // As 48 is even, k keeps the parity of i, so a given k gets the same command on each pass: i
      // = 2 and i = 50 both write SetMenu with a last argument of 2.
      const int k = i % 48;
      block += i % 2 ? "%SetObject(" + std::to_string(10 * k) + ",20,64,32,0,0," + std::to_string(k) + ");\n"
                     : "%SetMenu(" + std::to_string(10 * k) + ",20,64,32,0,0,5," + std::to_string(k) + ");\n";
    }
    block += "$";
    std::string bytes = std::string("0000000000000000") + "00000000ffffffff" + block;
    while (bytes.size() < kArchiveBytes) bytes += "commentary of the other blocks\n";
    // The filler loop can overshoot by part of a line; the cut makes the file exactly the size
    // that both benchmarks report as processed.
    bytes.resize(kArchiveBytes);
    // Applied to plain text, this yields the masked form kept on disk. It comes after the resize
    // so that the mask covers the whole file.
    UnmaskTextArchive(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    ::mkdir(folder.c_str(), 0755);
    if (FILE* f = std::fopen((folder + "/data06.odn").c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    // The old folder must be read before it is replaced, since the destructor puts it back.
    old_ = GetWorkingFolder();
    SetWorkingFolder(folder);
  }
  ~MenuArchive() {
    SetWorkingFolder(old_);
    std::remove((folder + "/data06.odn").c_str());
    ::rmdir(folder.c_str());
  }
  // A copy's destructor would delete the folder while the first object still needs it.
  MenuArchive(const MenuArchive&) = delete;
  MenuArchive& operator=(const MenuArchive&) = delete;

 private:
  std::string old_;
};

void BM_RunScreenDefinition200(benchmark::State& state) {
  const MenuArchive archive;
  for (auto _ : state) {
    if (!RunScreenDefinition(0, 0)) {
      state.SkipWithError("cannot run");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kArchiveBytes));
}

void BM_ReadDefinitionFileAndCopy(benchmark::State& state) {
  const MenuArchive archive;
  std::vector<uint8_t> copy(kArchiveBytes);
  for (auto _ : state) {
    // Declared inside the loop, so each pass also pays for allocating the buffer.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile("data06.odn", &bytes)) {
      state.SkipWithError("cannot read");
      break;
    }
    std::memcpy(copy.data(), bytes.data(), std::min(bytes.size(), copy.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kArchiveBytes));
}

}  // namespace

BENCHMARK(BM_MenuLayers);
BENCHMARK(BM_MenuLayersMemcpy);
BENCHMARK(BM_RunScreenDefinition200);
BENCHMARK(BM_ReadDefinitionFileAndCopy);
