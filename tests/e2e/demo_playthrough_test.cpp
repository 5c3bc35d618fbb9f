#include <gtest/gtest.h>

#include <string>

#include "tests/test_util.h"

// The demo played with "start" picked on its title menu and a click every 40 turns:
// backgrounds, pages, the fork, the called scene, the in-story menu and the last page,
// until Game_END ends it.
TEST(DemoPlaythrough, ClicksCarryTheDemoToItsEnd) {
  TempDir dir, game;
  CopyDemoGame(game.path());
  std::string input = kDemoStartInput;
  for (int t = 100; t < 4000; t += 40) input += std::to_string(t) + " click 500 600\n";
  WriteTextFile(dir / "input.txt", input);
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "4000", "--input", dir / "input.txt", game.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("vnrt-run: game ended after"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
}
