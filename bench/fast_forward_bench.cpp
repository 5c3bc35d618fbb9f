// The fast-forward executor: a run of 10,000 statements that touch no picture against the
// plain loop that finds each '%' and ';' of the same text; a page of one background, two
// characters and a 78-cell message against the same decodes and layout called directly.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "platform/files.h"
#include "platform/glyph_source.h"
#include "platform/text.h"
#include "scene/message_font.h"
#include "scene/message_text.h"
#include "scene/transition.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/skip_executor.h"
#include "tools/pack/picture_pack.h"

namespace {
constexpr int kW = 1024, kH = 768;
// Must stay a multiple of 10, since VariableScript appends kStatements / 10 = 1,000 blocks of ten
// statements.
constexpr int kStatements = 10000;

// Variables, records and branches, with the comments and line breaks of a real script:
// 10 statements a block.
const std::string& VariableScript() {
  // Built once and shared by the floor and the executor. The statements on both sides of the
  // branch are part of the ten, so a change to the block must keep that count or both checks below
  // fail.
  static const std::string text = [] {
    const char* const kBlock =
        "%SetFlag(12);\r\n%SetCount(5,20);\r\n%AddCount(5,1); note\r\n%SetLCount(1,123456);\r\n"
        "%GetFlag(12); # %SetCount(6,1); %SkipScript(1); # %SetCount(6,2);\r\n"
        "%EraseMessage(0);\r\n%NoSuchCommand(1,2,3);\r\n";
    std::string s;
    for (int i = 0; i < kStatements / 10; ++i) s += kBlock;
    return s;
  }();
  return text;
}

// The strings are static so that the pointers handed to InstallScriptSets outlive this call. A
// later call replaces the text, which is why each caller releases the sets when its loop is done.
void InstallStory(const std::string& body) {
  static std::string adv, system = "00000000ffffffff";
  // 32 characters stand before the body: the two literals join into one.
  adv = "0000000000000000" "00000000ffffffff" + body;
  InstallScriptSets(system.data(), system.size(), adv.data(), adv.size());
  SelectScriptSet(1);
}

// The floor: a plain loop that finds each '%' and the ';' after it.
void BM_FastForwardScanFloor(benchmark::State& state) {
  const std::string& s = VariableScript();
  const char* end = s.data() + s.size();
  int64_t n = 0;
  for (auto _ : state) {
    // Set back on each pass, so that the check after the loop sees the count of one pass and not
    // the sum.
    n = 0;
    const char* p = s.data();
    // After a ';' the search for the next '%' steps over it and over any comment or line break
    // between statements.
    while (p < end) {
      while (p < end && *p != '%') ++p;
      while (p < end && *p != ';') ++p;
      // A '%' with no ';' after it runs to the end of the text and is not counted.
      if (p < end) ++n;
    }
    benchmark::DoNotOptimize(n);
  }
  if (n != kStatements) state.SkipWithError("the text does not hold its statements");
  state.SetItemsProcessed(int64_t(state.iterations()) * kStatements);
}

void BM_FastForwardVariables(benchmark::State& state) {
  InstallStory(VariableScript());
  GameMode = kModeStory;
  for (auto _ : state) {
    // Each pass goes back to the start of the script and clears the count before the run begins,
    // so all passes read the same 10,000 statements.
    JumpToScript(0);
    StatementCount = 0;
    BeginFastForwardRun();
    // The body is empty because the call itself does the work; only CommandStopPoint ends the run.
    while (ExecuteSkipCommand() != CommandStopPoint) {
    }
    benchmark::DoNotOptimize(StatementCount);
  }
  // A run that stopped early would look faster than it is, so a wrong count is reported as an
  // error.
  if (StatementCount != kStatements) state.SkipWithError("the run did not read every statement");
  state.SetItemsProcessed(int64_t(state.iterations()) * kStatements);
  ReleaseScriptSets();
}

// A 1024 x 768 game folder with one background and two character pictures, the screen
// buffers and the message font.
struct PageGame {
  std::vector<std::vector<uint8_t>> storage;
  std::string folder, text;
  // The returned pointer stays good when storage grows, because moving a vector keeps its heap
  // block.
  uint8_t* Take(size_t size) {
    storage.emplace_back(size, 0);
    return storage.back().data();
  }
  // The screen size comes first because the buffer sizes depend on it, and the working folder is
  // selected only once both archives are written.
  PageGame() {
    ProbeCpu();
    ScreenWidth = kW;
    ScreenHeight = kH;
    ScreenMetrics = MetricsForWidth(kW);
    const size_t s = ScreenBufferSize(), g = GlyphBufferSize();
    BackGroundBuffer = Take(s);
    NextBackGroundBuffer = Take(s);
    LayerImage1 = Take(s);
    LayerMask1 = Take(s);
    LayerImage2 = Take(s);
    LayerMask2 = Take(s);
    WorkBuffer = Take(LargeBufferSize());
    GlyphBuffer = Take(g);
    GlyphMask = Take(g);
    ArchiveReadBuffer = Take(ArchiveReadBufferSize());
    ChooseFont("ＭＳ ゴシック");
    CreateMessageFont();

    folder = (std::filesystem::temp_directory_path() / ("vnrt-ff-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> sky(size_t(kW) * kH * 3);
    // i / 3 / kW is the row, so each row is one flat colour that changes every 4 rows. Row 400
    // gives 100, 140, 180; near the last rows the third channel passes 255 and wraps.
    for (size_t i = 0; i < sky.size(); ++i) sky[i] = uint8_t(i / 3 / kW / 4 + (i % 3) * 40);
    // The picture starts fully transparent; the loop paints an opaque block of 400 x 600 into it.
    std::vector<uint8_t> figure(size_t(kW) * kH * 4, 0);
    for (int y = 100; y < 700; ++y)
      for (int x = 300; x < 700; ++x) {
        uint8_t* p = &figure[(size_t(y) * kW + x) * 4];
        p[0] = uint8_t(y < 300 ? 240 : 60), p[1] = 90, p[2] = 200, p[3] = 255;
      }
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
      std::FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    };
    write("Data00.odn", BuildImageArchive({EncodeGroupRle(sky.data(), size_t(kW) * kH, 3)}));
    // Encoded once and stored twice, so pictures 0 and 1 cost the same to decode.
    const std::vector<uint8_t> body = EncodeGroupRle(figure.data(), size_t(kW) * kH, 4);
    write("data01.odn", BuildRgbaArchive({body, body}));
    SetWorkingFolder(folder);
    // Three lines of 26 cells.
    text = Sjis(
        "春の雨が静かに降る夜、彼女は古い駅の待合室で「まだ来ない」と呟いた。時計の針は十一時を指し、窓の外では街"
        "灯が濡れた石畳を照らしている。遠くで汽笛が鳴り、誰か");
  }
  ~PageGame() { std::filesystem::remove_all(folder); }
};
PageGame& Game() {
  static PageGame game;
  return game;
}

// The floor: the page's decodes and layout called directly.
void BM_FastForwardPageDirect(benchmark::State& state) {
  PageGame& g = Game();
  int cells = 0;
  for (auto _ : state) {
    LoadRgbImage(BackGroundBuffer, 0, 0);
    LoadRgbaImage(0, LayerImage1, LayerMask1, kW, kH);
    LoadRgbaImage(1, LayerImage2, LayerMask2, kW, kH);
    // RenderMessage takes a writable pointer, so each pass hands it a copy and g.text stays whole
    // for the next pass and for BM_FastForwardPage.
    std::string page = g.text;
    cells = RenderMessage(page.data(), GlyphMask, true, 0, 0);
    benchmark::DoNotOptimize(cells);
  }
  // Three lines of 26 cells make 78. Any other count means the layout did different work from what
  // is being compared.
  if (cells != 78) state.SkipWithError("the page is not 78 cells");
}

void BM_FastForwardPage(benchmark::State& state) {
  PageGame& g = Game();
  // The script asks for the work BM_FastForwardPageDirect does by hand: one background, two
  // characters and the same text, so the difference is the cost of the executor.
  InstallStory("%SetBackGround(0,0);%SetCharactor(0,80,0,312,0,400,768,0,0);"
               "%SetCharactor(1,544,0,312,0,400,768,0,1);%SetMessage(255,255,255,\"" +
               g.text + "\");%MoveAll(1,0);");
  GameMode = kModeStory;
  for (auto _ : state) {
    JumpToScript(0);
    BeginFastForwardRun();
    while (ExecuteSkipCommand() != CommandStopPoint) {
    }
    benchmark::DoNotOptimize(Rec(kRecText).SourceY);
  }
  // The text record's SourceY holds the number of cells laid out, checked against the same 78 as
  // the direct calls.
  if (Rec(kRecText).SourceY != 78) state.SkipWithError("the page is not 78 cells");
  ReleaseScriptSets();
}
}  // namespace

BENCHMARK(BM_FastForwardScanFloor);
BENCHMARK(BM_FastForwardVariables);
BENCHMARK(BM_FastForwardPageDirect);
BENCHMARK(BM_FastForwardPage);
