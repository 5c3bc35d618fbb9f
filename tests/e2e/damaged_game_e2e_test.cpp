// The demo game with one file damaged at a time: every case ends with the program's
// message box or plays on, never with a sanitizer report, a crash or a hang.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_util.h"

namespace fs = std::filesystem;

namespace {
enum class Damage { Empty, Half, OneShort, Flipped, RecordPastEnd, Missing };
const char* const kDamageNames[] = {"empty", "half", "one-short", "flipped", "record-past-end", "missing"};

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Apply(const fs::path& file, Damage d) {
  std::string b = ReadBytes(file);
  switch (d) {
    case Damage::Empty: b.clear(); break;
    case Damage::Half: b.resize(b.size() / 2); break;
    case Damage::OneShort: if (!b.empty()) b.pop_back(); break;
    case Damage::Flipped:
      for (size_t i = 0; i < b.size(); i += 37) b[i] = char(~b[i]);
      break;
    case Damage::RecordPastEnd:
      // The second directory record's offset points far past the file's end.
      if (b.size() >= 48) b.replace(24, 8, "0fffff00");
      if (b.size() >= 40) b.replace(32, 8, "0fffff00");
      break;
    case Damage::Missing: fs::remove(file); return;
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << b;
}
}  // namespace

TEST(E2eDamagedGame, EveryDamagedFileEndsInAMessageBoxOrPlaysOn) {
  const fs::path demo = fs::path(VNRT_BINARY_DIR) / "demo-game";
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(demo))
    if (e.is_regular_file() && e.path().filename() != ".packed") files.push_back(fs::relative(e.path(), demo));
  ASSERT_GE(files.size(), 10u);
  struct Case {
    fs::path file;
    Damage damage;
  };
  std::vector<Case> cases;
  for (const fs::path& f : files)
    for (int d = 0; d <= int(Damage::Missing); ++d) cases.push_back({f, Damage(d)});

  TempDir root;
  // "start" picked on the title menu, so that the story's files are read as well.
  const std::string input = root / "start.txt";
  WriteTextFile(input, kDemoStartInput);
  std::vector<ProgramResult> results(cases.size());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i; (i = next.fetch_add(1)) < cases.size();) {
      const fs::path game = fs::path(root.path()) / std::to_string(i);
      CopyDemoGame(game.string());
      Apply(game / cases[i].file, cases[i].damage);
      results[i] = RunProgram({VNRT_RUN_PATH, "--turns", "200", "--input", input, game.string()});
      fs::remove_all(game);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();

  for (size_t i = 0; i < cases.size(); ++i) {
    const ProgramResult& r = results[i];
    const std::string what = cases[i].file.string() + " " + kDamageNames[int(cases[i].damage)];
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << what << " exit " << r.exit_code << "\n" << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << what << "\n" << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << what << "\n" << r.err;
    // It stopped for a reason: the game ended, the turn limit, or a start refused with its message.
    const bool ended = r.out.find("vnrt-run: game ended") != std::string::npos ||
                       r.out.find("vnrt-run: turn limit") != std::string::npos;
    const bool refused = r.exit_code == 1 && r.err.find("vnrt-run:") != std::string::npos;
    EXPECT_TRUE(ended || refused) << what << "\n" << r.out << r.err;
  }
}
