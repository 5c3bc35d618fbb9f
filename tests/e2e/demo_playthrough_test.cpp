#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

// The demo played with "start" picked on its title menu and a click every 40 turns:
// backgrounds, pages, the fork, the called scene, the change-menu page, the in-story menu
// and the last page, until Game_END ends it.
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

// The title's left-hand buttons: the extras room (the sound room's first page over the
// night picture) and the gallery (a right click leaves it for the title again).
TEST(DemoPlaythrough, TheTitleLeadsToTheExtrasRoomAndTheGallery) {
  const struct {
    const char* what;
    const char* input;
  } cases[] = {
      {"extras room", "30 move 312 420\n31 click 312 420\n32 move 10 10\n"},
      {"gallery", "30 move 312 470\n31 click 312 470\n32 move 10 10\n70 rclick 10 10\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir, game, frames;
    CopyDemoGame(game.path());
    WriteTextFile(dir / "input.txt", c.input);
    auto r = RunProgram({VNRT_RUN_PATH, "--turns", "120", "--input", dir / "input.txt", "--frames", frames.path(),
                         "--every", "10", game.path()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("turn limit 120 reached"), std::string::npos) << r.out;
    const FramePicture title = ReadTurnFrame(frames.path(), 20), inside = ReadTurnFrame(frames.path(), 60);
    EXPECT_GT(MaxFrameDifference(title, inside), 100) << "the title gave way";
  }
}
