// Read marks are written only in story play: a replayed scene leaves none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace {
// data\Flag.odn after a run of a packed game with clicks every 10 turns from turn 20.
std::vector<uint8_t> FlagsAfter(const std::string& packed, bool clicks) {
  // Each run gets its own copy of the packed game, so the idle and the clicked run start from the
  // same files and neither sees marks left by the other.
  TempDir game, in;
  std::filesystem::copy(packed, game.path(), std::filesystem::copy_options::recursive);
  std::string input;
  if (clicks)
    for (int t = 20; t < 200; t += 10) input += std::to_string(t) + " click 300 200\n";
  WriteTextFile(in / "input.txt", input);
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "200", "--input", in / "input.txt", game.path()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Read only after the program has ended. A file that can't be opened gives an empty vector,
  // which the callers' size checks catch before they index it.
  std::ifstream f(game / "data/Flag.odn", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string PackGame(const TempDir& src, const TempDir& out, const std::string& story0) {
  WriteTextFile(src / "system.txt", "title = Replay\nresolution = 640x480\n");
  std::filesystem::create_directories(src / "scripts/system");
  std::filesystem::create_directories(src / "scripts/story");
  WriteTextFile(src / "scripts/system/0000.txt", "%LoadAdvScript(0);\n");
  WriteTextFile(src / "scripts/story/0000.txt", story0);
  WriteTextFile(src / "scripts/story/0005.txt",
                "%CP_Start(1);\n%SetMessage(255,255,255,\"AB\");\n%MoveAll(1,0);\n%CP_End();\n");
  return PackFixture(src.path(), out.path());
}

// Byte 640 holds messages 0-7 of script 5, byte 0 those of script 0.
constexpr size_t kScript5 = 5 * 1024 / 8;
}  // namespace

TEST(ReplayMarks, ACalledSceneReplayedLeavesNoReadMark) {
  TempDir src, out;
  const std::string packed = PackGame(src, out, "%SetMode(1);\n%CallScript(5,1);\n%Game_END(1);\n");
  // The two runs differ only in their clicks, so a difference between the flag files comes from
  // clicking through the page and not from start-up.
  const auto idle = FlagsAfter(packed, false), clicked = FlagsAfter(packed, true);
  ASSERT_EQ(idle.size(), 65920u);
  ASSERT_EQ(clicked.size(), 65920u);
  // Script 5 shows the page here, so its own byte is compared: 5 * 1024 / 8 = 640.
  EXPECT_EQ(idle[kScript5], clicked[kScript5]);
}

TEST(ReplayMarks, TheSamePageInTheStoryIsMarked) {
  TempDir src, out;
  const std::string packed =
      PackGame(src, out, "%SetMode(0);\n%SetMessage(255,255,255,\"AB\");\n%MoveAll(1,0);\n%Game_END(1);\n");
  const auto idle = FlagsAfter(packed, false), clicked = FlagsAfter(packed, true);
  ASSERT_EQ(idle.size(), 65920u);
  ASSERT_EQ(clicked.size(), 65920u);
  // The counterpart of the replay test: the same page and clicks under SetMode(0) must change the
  // byte. Without it, the equality there would also hold if clicks never marked anything. The page
  // stands in script 0 itself, hence byte 0.
  EXPECT_NE(idle[0], clicked[0]);
}
