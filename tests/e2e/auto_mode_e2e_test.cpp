// Auto mode through the headless runner: every page waits its delay, not only the first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
// The turn the game ended at, or -1.
int EndTurn(const ProgramResult& r) {
  const std::string key = "vnrt-run: game ended after ";
  const size_t at = r.out.find(key);
  return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + key.size()));
}
}  // namespace

TEST(AutoMode, EveryPageWaitsItsDelay) {
  TempDir src, out, in;
  WriteTextFile(src / "system.txt", "title = Auto\nresolution = 800x600\n");
  WriteTextFile(src / "settings.txt", "auto_speed = 1\ntext_speed = 0\n");
  std::filesystem::create_directories(src / "scripts/system");
  std::filesystem::create_directories(src / "scripts/story");
  WriteTextFile(src / "scripts/system/0000.txt", "%LoadAdvScript(0);\n");
  std::string story = "%SetMode(0);\n%SetWindow(0,1,0);\n";
  for (int page = 0; page < 3; ++page) story += "%SetMessage(255,255,255,\"AB\");\n%MoveAll(1,0);\n";
  story += "%Game_END(1);\n";
  WriteTextFile(src / "scripts/story/0000.txt", story);
  const std::string game = PackFixture(src.path(), out.path());
  // AUTO on the bar of the 800-wide layout, once the first page waits.
  WriteTextFile(in / "input.txt", "30 move 760 535\n40 click 760 535\n");
  const auto r = RunProgram({VNRT_RUN_PATH, "--turns", "600", "--input", in / "input.txt", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const int end = EndTurn(r);
  ASSERT_GT(end, 0) << r.out;
  // The AUTO click advances the first page; pages 2 and 3 wait 1,600 ms (49 turns) each.
  EXPECT_GE(end, 40 + 2 * 49) << r.out;
  EXPECT_LE(end, 40 + 2 * 49 + 30) << r.out;
}
