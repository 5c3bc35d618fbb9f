// The statement executor over a long script against the floor of finding each '%' and
// ';' in the same text, for a mix of cheap commands and for a mix where every other
// statement carries a 60-byte text; loading a 10 MB text archive against memcpy of it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/files.h"
#include "script/executor.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/text_archive.h"

namespace {
constexpr int kStatements = 100000;

// Unknown names and cheap commands, with the comments and line breaks of a real script.
const std::string& LongScript() {
  static const std::string text = [] {
    const char* kLines[] = {
        "%NoSuchCommand(1,2,3);\r\n",
        "%SetFlag(12);\r\n",
        "%SetCount(5,-20,);\r\n",
        "%Unknown(\"text\",100,2);\r\n",
        "%EraseFlag(7);  note\r\n",
        "%SetLCount(1,123456);\r\n",
        "%CP_Start(4);\r\n",
        "%SubCount(3,1);\r\n",
    };
    std::string s;
    for (int i = 0; i < kStatements; ++i) s += kLines[i % 8];
    return s;
  }();
  return text;
}

// Every other statement carries a text of 60 bytes (30 Shift-JIS characters).
const std::string& TextScript() {
  static const std::string text = [] {
    std::string words;
    for (int i = 0; i < 30; ++i) words += "\x82\xa0";
    const std::string kLines[] = {
        "%Unknown(\"" + words + "\",1);\r\n",
        "%SetFlag(12);\r\n",
        "%NoSuchCommand(\"" + words + "\");\r\n",
        "%SetCount(5,-20,);\r\n",
    };
    std::string s;
    for (int i = 0; i < kStatements; ++i) s += kLines[i % 4];
    return s;
  }();
  return text;
}

// The floor: a plain loop that finds each '%' and the ';' after it.
void ScanFloor(benchmark::State& state, const std::string& s) {
  const char* end = s.data() + s.size();
  for (auto _ : state) {
    int64_t n = 0;
    const char* p = s.data();
    while (p < end) {
      while (p < end && *p != '%') ++p;
      while (p < end && *p != ';') ++p;
      if (p < end) ++n;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kStatements);
}
void BM_ScanFloor(benchmark::State& state) { ScanFloor(state, LongScript()); }
void BM_ScanFloorTextMix(benchmark::State& state) { ScanFloor(state, TextScript()); }

// The same search with the library's memchr, for comparison only: with gaps this short
// its calls cost about what its wide steps save (more or less by machine); the plain
// loop above is the floor that the executor is held to.
void BM_ScanWithMemchr(benchmark::State& state) {
  const std::string& s = LongScript();
  const char* end = s.data() + s.size();
  for (auto _ : state) {
    int64_t n = 0;
    const char* p = s.data();
    while (true) {
      const char* pct = static_cast<const char*>(std::memchr(p, '%', size_t(end - p)));
      if (!pct) break;
      const char* semi = static_cast<const char*>(std::memchr(pct, ';', size_t(end - pct)));
      if (!semi) break;
      p = semi;
      ++n;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kStatements);
}

void Execute(benchmark::State& state, const std::string& script) {
  const std::string archive = "0000000000000000" "00000000ffffffff" + script;
  const std::string empty = "00000000ffffffff";
  InstallScriptSets(archive.data(), archive.size(), empty.data(), empty.size());
  GameMode = 7;
  for (auto _ : state) {
    JumpToScript(0);
    StatementCount = 0;
    for (int i = 0; i < kStatements; ++i) ExecuteScriptCommand();
    benchmark::DoNotOptimize(StatementCount);
  }
  if (StatementCount != kStatements) state.SkipWithError("statements were not all read");
  state.SetItemsProcessed(int64_t(state.iterations()) * kStatements);
  ReleaseScriptSets();
}
void BM_ExecuteScriptCommand(benchmark::State& state) { Execute(state, LongScript()); }
void BM_ExecuteTextMix(benchmark::State& state) { Execute(state, TextScript()); }

constexpr size_t kArchiveBytes = 10 << 20;

// The masked archive in the temporary folder, removed again when the benchmark ends.
struct BenchArchive {
  std::string path = "/tmp/vnrt-bench-data02-" + std::to_string(::getpid()) + ".odn";
  BenchArchive() {
    std::vector<uint8_t> bytes(kArchiveBytes);
    const std::string& s = LongScript();
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(s[i % s.size()]);
    UnmaskTextArchive(bytes.data(), bytes.size());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  ~BenchArchive() { std::remove(path.c_str()); }
  BenchArchive(const BenchArchive&) = delete;
  BenchArchive& operator=(const BenchArchive&) = delete;
};

void BM_Memcpy10MB(benchmark::State& state) {
  std::vector<char> src(kArchiveBytes, 'x'), dst(kArchiveBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kArchiveBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kArchiveBytes));
}

void BM_LoadTextArchive10MB(benchmark::State& state) {
  const BenchArchive archive;
  // The lookup reads inside the working folder only.
  const std::string& path = archive.path;
  const std::string old_folder = GetWorkingFolder();
  SetWorkingFolder(path.substr(0, path.rfind('/')));
  const std::string name = path.substr(path.rfind('/') + 1);
  for (auto _ : state) {
    TextArchiveBytes a;
    if (LoadTextArchive(name, &a) != TextArchiveStatus::Loaded) {
      state.SkipWithError("cannot load");
      break;
    }
    benchmark::DoNotOptimize(a.Bytes[a.Size / 2]);
    FreeTextArchive(&a);
  }
  SetWorkingFolder(old_folder);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kArchiveBytes));
}
}  // namespace

BENCHMARK(BM_ScanFloor);
BENCHMARK(BM_ScanWithMemchr);
BENCHMARK(BM_ExecuteScriptCommand);
BENCHMARK(BM_ScanFloorTextMix);
BENCHMARK(BM_ExecuteTextMix);
BENCHMARK(BM_Memcpy10MB);
BENCHMARK(BM_LoadTextArchive10MB);
