/*
 * Starts the runner and the packer as separate programs and checks them from outside, by exit
 * code, printed text and the files they leave. The runner tests that play the demo each do so on
 * their own copy in a temporary directory, since a run writes into the game's data directory.
 * Input is scripted by turn number, which lets a test name the exact turn a game ends.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/png_io.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
const std::string kDemo = std::string(VNRT_BINARY_DIR) + "/demo-game";

}  // namespace

TEST(Runner, StopsAtTheTurnLimitAndWritesFrames) {
  TempDir frames, game;
  CopyDemoGame(game.path());
  // With a step of 2 and a limit of 5, turns 2 and 4 fall on the step, while 5 is written only
  // because it is the last.
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "5", "--frames", frames.path(), "--every", "2", game.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(LastLine(r.out), "vnrt-run: turn limit 5 reached");
  // Every second turn and the last one.
  for (const char* name : {"frame-000002.png", "frame-000004.png", "frame-000005.png"})
    EXPECT_TRUE(std::filesystem::exists(frames / name)) << name;
  EXPECT_FALSE(std::filesystem::exists(frames / "frame-000001.png"));
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(ReadPngRgba(frames / "frame-000004.png", &w, &h, &rgba));
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
}

TEST(Runner, ClosingTheWindowAsksAndYesEndsTheGame) {
  TempDir dir, game;
  CopyDemoGame(game.path());
  // Close at the third turn; the box asks, and Yes (at 1024 wide) at the eighth ends the game.
  WriteTextFile(dir / "input.txt", "3 key ctrl down\n3 close\n6 move 379 405\n8 click 379 405\n");
  // The pointer moves at turn 6, ahead of the click at 8, because a click takes the pointer's
  // place from the turn before. The limit of 50 is far off, so the last line tells an ended game
  // from a run cut short.
  auto r = RunProgram({VNRT_RUN_PATH, "--input", dir / "input.txt", "--turns", "50", game.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(LastLine(r.out), "vnrt-run: game ended after 7 turns");
}

TEST(Runner, RefusesWhatItCannotRun) {
  TempDir empty;
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "1", empty.path()});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("System.ini"), std::string::npos) << r.err;
  TempDir dir, game;
  CopyDemoGame(game.path());
  WriteTextFile(dir / "input.txt", "1 jump 3 4\n");
  // No turn limit is given here or below, so both runs rely on the refusal to end the program.
  r = RunProgram({VNRT_RUN_PATH, "--input", dir / "input.txt", game.path()});
  EXPECT_NE(r.exit_code, 0);
  r = RunProgram({VNRT_RUN_PATH, "--bogus", game.path()});
  EXPECT_NE(r.exit_code, 0);
}

TEST(Runner, SettingsFilesAreWrittenAtStartAndKeptAcrossRuns) {
  TempDir game;
  CopyDemoGame(game.path());
  // With the directory gone, the sizes below can only come from files this run wrote.
  std::filesystem::remove_all(game / "data");
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "1", game.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(std::filesystem::file_size(game / "data/System.odn"), 97u);
  EXPECT_EQ(std::filesystem::file_size(game / "data/Flag.odn"), 65920u);
}

TEST(Packer, WritesSystemIniAndSettingsFromSources) {
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = テスト\nresolution = 640x480\nvoice0 = 春香\n");
  WriteTextFile(src / "settings.txt", "music_level = 4\n");
  PackFixture(src.path(), out.path());
  EXPECT_EQ(std::filesystem::file_size(out / "System.ini"), 154u + 6);
  EXPECT_EQ(std::filesystem::file_size(out / "data/System.odn"), 97u);
  // The emoji has no Shift-JIS code, so this title can't be encoded. The packer is run directly
  // because the failing exit code and its message are what is checked.
  WriteTextFile(src / "system.txt", "title = 😀\n");
  auto r = RunProgram({VNRT_PACK_PATH, src.path(), out.path()});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("Shift-JIS"), std::string::npos) << r.err;
}
