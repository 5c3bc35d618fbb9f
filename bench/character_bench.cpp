// The character layers: three 400 x 700 bodies and a body cross-fade at 1024 x 768
// against memcpy of the bytes they draw; one step of an animation track with its
// full-screen decode against memcpy of the decoded colour and alpha.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "core/game_state.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "platform/files.h"
#include "scene/characters.h"
#include "scene/transition.h"
#include "tools/pack/picture_pack.h"

namespace {

constexpr int kW = 1024, kH = 768;
// One body is 400 * 700 * 3 = 840,000 bytes of colour.
constexpr size_t kBodyBytes = size_t(400) * 700 * 3;

struct Layers {
  std::vector<uint8_t> frame, src, dst, read;
  std::string folder;
  // The order matters: the screen size is set before ScreenBufferSize is asked for, and the layers
  // are allocated before their pictures are filled and their records point at them.
  Layers() {
    ProbeCpu();
    ScreenWidth = kW;
    ScreenHeight = kH;
    ScreenMetrics = MetricsForWidth(kW);
    frame.assign(ScreenBufferSize(), 0);
    read.assign(size_t(kW) * kH * 4 + 10000, 0);
    ArchiveReadBuffer = read.data();
    AllocCharacterLayers();
    auto& b = CharacterLayerBuffers;
    for (int k = 0; k < 4; ++k)
      for (uint8_t* p : {b.BodyColor[k], b.BodyAlpha[k], b.FaceColor[k], b.FaceAlpha[k]})
        for (size_t i = 0; i < ScreenBufferSize(); ++i) p[i] = uint8_t(i * 7 + k);
    // The bodies start at x = 0, 300 and 600 and are 400 wide, so neighbours overlap by 100
    // columns. The last ends at column 1000 and row 740, inside the screen.
    for (int k = 0; k < 3; ++k) Rec(kRecCharacterLayer0 + k) = {k * 300, 40, k * 300, 40, 400, 700, 255, 1, 1, 0};
    // The work body lies exactly over layer 1, with 128 where the layers have 255: this is the
    // cross-fade.
    Rec(kRecWorkBody) = {300, 40, 300, 40, 400, 700, 128, 2, 2, 1593};
    Rec(kRecWorkFace) = {0, 0, 0, 0, 0, 0, 0, 1, 2, 0};
    // Six bytes a pixel: the first half stands for decoded colour and the second for alpha, three
    // bytes each.
    src.assign(size_t(kW) * kH * 6, 1);
    dst.assign(src.size(), 0);
    // A full-screen picture with alpha in data01.odn: a figure of flat colours with a
    // soft edge of 8 alpha steps on each row, over transparency.
    folder = (std::filesystem::temp_directory_path() / ("vnrt-char-bench-" + std::to_string(getpid()))).string();
    // The process id in the name keeps two runs at the same time from sharing a folder.
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> pixels(size_t(kW) * kH * 4, 0);
    for (int y = 100; y < 700; ++y) {
      // The edges shift from row to row, so the encoded runs differ in length. Row 100 has left =
      // 300 + 70 = 370 and right = 700 - 10 = 690.
      const int left = 300 + (y * 7) % 90, right = 700 - (y * 5) % 70;
      for (int x = left; x < right; ++x) {
        uint8_t* p = &pixels[(size_t(y) * kW + x) * 4];
        const int edge = std::min(x - left, right - 1 - x);
        p[0] = y < 300 ? 240 : 60, p[1] = y < 300 ? 210 : 90, p[2] = y < 300 ? 190 : 200;
        // Alpha climbs from both edges: edge 0 gives 31, edge 1 gives 63 and edge 7 gives 255,
        // which the inside keeps.
        p[3] = uint8_t(edge < 8 ? 32 * edge + 31 : 255);
      }
    }
    const std::vector<uint8_t> archive = BuildRgbaArchive({EncodeGroupRle(pixels.data(), size_t(kW) * kH, 4)});
    std::FILE* f = std::fopen((folder + "/data01.odn").c_str(), "wb");
    std::fwrite(archive.data(), 1, archive.size(), f);
    std::fclose(f);
    SetWorkingFolder(folder);
    // All frame entries are alike, so a step costs the same whichever of them it reaches.
    for (auto& t : CharaAnimeTrack[0].Frames) t = {0, 0, 0, 0, 0, kW, kH};
    CharaAnimeTrack[0].FrameCount = 128;
    CharaAnimeTrack[0].TicksPerFrame = 1000000;
  }
  ~Layers() {
    FreeCharacterLayers();
    std::filesystem::remove_all(folder);
  }
};

Layers& TheLayers() {
  static Layers layers;
  return layers;
}

// memcpy of the drawn rows, from the same pictures into the same frame.
void BM_CharacterMemcpyDrawnBytes(benchmark::State& state) {
  Layers& s = TheLayers();
  auto& b = CharacterLayerBuffers;
  // Four bodies are counted, the three layers and the work body: 3,360,000 bytes.
  const size_t bytes = 4 * kBodyBytes;
  for (auto _ : state) {
    for (int k = 0; k < 4; ++k) {
      // k = 3 is the work body, which shares x = 300 with layer 1.
      const int x = (k == 3 ? 1 : k) * 300;
      for (int r = 0; r < 700; ++r) {
        // The pictures are stored bottom row first. Screen row 40 (r = 0) is stored row 727, and r
        // = 699 is stored row 28.
        const size_t at = (size_t(kH - 1 - 40 - r) * kW + size_t(x)) * 3;
        std::memcpy(s.frame.data() + at, b.BodyColor[k] + at, 400 * 3);
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_DrawCharacterLayersCrossFade(benchmark::State& state) {
  Layers& s = TheLayers();
  for (auto _ : state) {
    DrawCharacterLayers(s.frame.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(4 * kBodyBytes));
}

// memcpy of a decoded colour and alpha picture into the slot's pictures.
void BM_CharacterMemcpyDecoded(benchmark::State& state) {
  Layers& s = TheLayers();
  auto& b = CharacterLayerBuffers;
  const size_t half = s.src.size() / 2;
  for (auto _ : state) {
    // Writes the same index 3 pictures that BM_StepCharaAnimeDecode decodes into, so both touch
    // the same memory.
    std::memcpy(b.BodyColor[3], s.src.data(), half);
    std::memcpy(b.BodyAlpha[3], s.src.data() + half, half);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.src.size()));
}

void BM_StepCharaAnimeDecode(benchmark::State& state) {
  Layers& s = TheLayers();
  auto& b = CharacterLayerBuffers;
  TransitionRecord slot{0, 0, 0, 0, kW, kH, 255, 1, 0x4000, 0};
  for (auto _ : state) {
    StepCharaAnime(slot, 0, b.BodyColor[3], b.BodyAlpha[3]);
    benchmark::ClobberMemory();
  }
  // The rate counts decoded colour and alpha, 4,718,592 bytes a step, not the smaller archive
  // bytes.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.src.size()));
}

// Benchmarks run in the order registered. The last two overwrite the index 3 pictures, which the
// memcpy of the drawn rows reads, so they come after it.
BENCHMARK(BM_CharacterMemcpyDrawnBytes);
BENCHMARK(BM_DrawCharacterLayersCrossFade);
BENCHMARK(BM_CharacterMemcpyDecoded);
BENCHMARK(BM_StepCharaAnimeDecode);

}  // namespace
