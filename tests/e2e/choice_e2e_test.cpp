// The demo's choices read back as unlock entries from data\Flag.odn: the clicks pick the
// plain question's fourth row; the timed text choice and the countdown left alone take the
// branches behind their last options; the clicks pick the custom window's fourth window
// and, with flag 5 set by the plain question's fourth answer, the in-story menu's secret way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace {
std::vector<uint8_t> FlagsAfterDemo(int turns) {
  TempDir game, in;
  CopyDemoGame(game.path());
  std::string input = kDemoStartInput;
  for (int t = 100; t < turns; t += 40) input += std::to_string(t) + " click 500 600\n";
  WriteTextFile(in / "input.txt", input);
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", std::to_string(turns), "--input", in / "input.txt", game.path()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
  std::ifstream f(game / "data/Flag.odn", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
// Unlock group g of bank 0: eight entries a byte, three banks a group.
constexpr size_t kUnlockGroup0 = 65536, kUnlockGroup1 = 65536 + 3, kUnlockGroup2 = 65536 + 6;
}  // namespace

TEST(ChoiceE2e, TheDemosChoicesTakeTheirBranches) {
  const auto before = FlagsAfterDemo(60), after = FlagsAfterDemo(4000);
  ASSERT_EQ(before.size(), 65920u);
  ASSERT_EQ(after.size(), 65920u);
  // Entries 13 to 16: the plain question's fourth row (y 600 lies on row 3 at 1024 wide).
  EXPECT_EQ((before[kUnlockGroup1] ^ after[kUnlockGroup1]) & 0xE0, 0x00);
  EXPECT_EQ((before[kUnlockGroup2] ^ after[kUnlockGroup2]) & 0x01, 0x01);
  // Entry 5: the timed text choice's branch behind its last answer.
  EXPECT_EQ((before[kUnlockGroup0] ^ after[kUnlockGroup0]) & 0xE0, 0x20);
  // Entry 8: the countdown's branch behind its last button (not 6 or 7).
  EXPECT_EQ((before[kUnlockGroup1] ^ after[kUnlockGroup1]) & 0x01, 0x01);
  // Entry 12: the custom window's fourth branch (not 9, 10 or 11).
  EXPECT_EQ((before[kUnlockGroup1] ^ after[kUnlockGroup1]) & 0x1E, 0x10);
  // Entry 17: the in-story menu's secret way, offered by flag 5.
  EXPECT_EQ((before[kUnlockGroup2] ^ after[kUnlockGroup2]) & 0x02, 0x02);
}
