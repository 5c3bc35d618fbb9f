// A full message page (78 cells) laid out and drawn into the glyph layers with the real font,
// with its glyphs cached and rasterised for the first time, against memcpy of the same
// two layers.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "platform/glyph_source.h"
#include "platform/text.h"
#include "scene/glyph_raster.h"
#include "scene/message_font.h"
#include "scene/message_text.h"

namespace {
// Three lines of 26 cells.
const char* const kPage[] = {
    "春の雨が静かに降る夜、彼女は古い駅の待合室で「まだ来",
    "ない」と呟いた。時計の針は十一時を指し、窓の外では街",
    "灯が濡れた石畳を照らしている。遠くで汽笛が鳴り、誰か",
};

struct TextBench {
  std::vector<uint8_t> glyph_buffer, glyph_mask, copy_buffer, copy_mask;
  std::string page;
  bool font = false;
  TextBench()
      : glyph_buffer(GlyphBufferSize()),
        glyph_mask(GlyphBufferSize()),
        copy_buffer(GlyphBufferSize()),
        copy_mask(GlyphBufferSize()) {
    ScreenWidth = 1024;
    font = ChooseFont("ＭＳ ゴシック").japanese;
    CreateMessageFont();
    for (const char* line : kPage) page += Sjis(line);
  }
};
TextBench& Data() {
  static TextBench b;
  return b;
}

void BM_TextPageMemcpy(benchmark::State& state) {
  auto& b = Data();
  for (auto _ : state) {
    std::memcpy(b.copy_buffer.data(), b.glyph_buffer.data(), b.glyph_buffer.size());
    std::memcpy(b.copy_mask.data(), b.glyph_mask.data(), b.glyph_mask.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.glyph_buffer.size() * 2));
}

void BM_TextPage(benchmark::State& state) {
  auto& b = Data();
  if (!b.font) {
    state.SkipWithError("no Japanese font installed");
    return;
  }
  std::string text = b.page;
  int cells = RenderMessage(text.data(), b.glyph_mask.data(), true, 0, 0);  // glyphs cached
  for (auto _ : state) {
    FillGlyphLayer(b.glyph_buffer.data(), 0x20, 0xff, 0xff);
    cells = RenderMessage(text.data(), b.glyph_mask.data(), true, 0, 0);
    benchmark::DoNotOptimize(cells);
    benchmark::ClobberMemory();
  }
  state.counters["cells"] = cells;
}
// The same page with every glyph rasterised for the first time: the message font made
// anew (outside the timing) before each page.
void BM_TextPageFirstGlyphs(benchmark::State& state) {
  auto& b = Data();
  if (!b.font) {
    state.SkipWithError("no Japanese font installed");
    return;
  }
  std::string text = b.page;
  int cells = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DestroyMessageFont();
    CreateMessageFont();
    state.ResumeTiming();
    FillGlyphLayer(b.glyph_buffer.data(), 0x20, 0xff, 0xff);
    cells = RenderMessage(text.data(), b.glyph_mask.data(), true, 0, 0);
    benchmark::DoNotOptimize(cells);
    benchmark::ClobberMemory();
  }
  state.counters["cells"] = cells;
}
}  // namespace

BENCHMARK(BM_TextPageMemcpy);
BENCHMARK(BM_TextPage);
BENCHMARK(BM_TextPageFirstGlyphs);
