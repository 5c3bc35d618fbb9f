// The save and load screens through the headless runner: a save into slot 3 from the
// save screen, then on a new start the load screen's preview of that slot and the load
// back to the saved page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
// The demo at 1024 x 768 cut to its first page (complete from about turn 180 on): SAVE and
// LOAD on the bar, and the two screens as blocks 8 and 9 of the test's own.
constexpr const char* kSave = "616 730";
constexpr const char* kLoad = "688 730";
constexpr const char* kYes = "379 405";
constexpr const char* kSlot3Row = "280 250";  // row 3 (slot 3 is the row's value)
constexpr const char* kSlot5Row = "280 330";

std::string ScreenBlock(bool save) {
  std::string s = save ? "the save screen\n" : "the load screen\n";
  s += "%SetSaveSysState(1,41,0,0,1024,768,0,0,0);\n";
  for (int r = 0; r < 14; ++r)
    s += "%SetLoadMenu(80," + std::to_string(120 + 40 * r) + "," + std::to_string(r) + "," + std::to_string(r) + ");\n";
  s += save ? "%ChangeMode(1,800,700,64,20,0,421);\n" : "%ChangeMode(0,800,700,64,20,0,421);\n";
  s += "%CloseSaveSystem(880,700,64,20,128,421);\n$\n";
  return s;
}

void CopyScreenDemo(const std::string& to) {
  CopyDemoAtItsFirstPage(to, "%SetSaveSysSetup(8,9);\n", {{8, ScreenBlock(true)}, {9, ScreenBlock(false)}});
}

TEST(E2eSaveScreen, SaveIntoSlot3ThenItsPreviewAndItsLoadGiveThePageBack) {
  TempDir dir, game;
  CopyScreenDemo(game.path());
  // The page, the save screen, row 3 and Yes; a right click closes the screen.
  const std::string save_input = MoveLine(1, "10 10") + ClickLines(201, kSave) + ClickLines(205, kSlot3Row) + ClickLines(209, kYes) +
                                 MoveLine(214, "10 10") + "215 rclick 10 10\n";
  ProgramResult r = RunGameWithInput(game.path(), dir / "save.txt", save_input,
                            {"--turns", "260", "--frames", dir / "before", "--every", "1", "--from", "200"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(std::filesystem::exists(game / "data/save03.odn")) << r.err;
  EXPECT_EQ(std::filesystem::file_size(game / "data/save03.odn"), 160830u);
  const FramePicture page = ReadTurnFrame(dir / "before", 200);
  EXPECT_GT(MaxFrameDifference(page, ReadTurnFrame(dir / "before", 204)), 100);  // the screen is up
  // And closed again (the page-wait icon in some phase of its loop).
  EXPECT_LE(ClosestTurnFrame(dir / "before", 217, 260, page), 1);

  // A new start: the load screen; a click on an empty row changes nothing; slot 3 hovered
  // shows its thumbnail and date; a click and Yes load it.
  const std::string load_input = MoveLine(1, "10 10") + ClickLines(200, kLoad) + ClickLines(206, kSlot5Row) + MoveLine(212, kSlot3Row) +
                                 "216 click " + std::string(kSlot3Row) + "\n" + MoveLine(217, "10 10") +
                                 ClickLines(222, kYes);
  r = RunGameWithInput(game.path(), dir / "load.txt", load_input,
              {"--turns", "380", "--frames", dir / "after", "--every", "1", "--from", "203"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const FramePicture screen = ReadTurnFrame(dir / "after", 205);
  EXPECT_GT(MaxFrameDifference(page, screen), 100);
  EXPECT_EQ(MaxFrameDifference(screen, ReadTurnFrame(dir / "after", 210)), 0);  // the empty row's click
  const FramePicture hovered = ReadTurnFrame(dir / "after", 215);
  ASSERT_EQ(hovered.w, 1024);
  // The thumbnail as the blend at 255 draws it over the screen's background.
  const std::string file = ReadTextFile(game / "data/save03.odn");
  ASSERT_EQ(file.size(), 160830u);
  int worst = 0;
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 256; ++x) {
      const uint8_t* under = screen.At(683 + x, 146 + y);
      const uint8_t* got = hovered.At(683 + x, 146 + y);
      const auto* bgr = reinterpret_cast<const uint8_t*>(&file[10974 + (size_t(191 - y) * 256 + size_t(x)) * 3]);
      for (int c = 0; c < 3; ++c) {
        const int src = bgr[2 - c], dst = under[c];
        const int want = dst + (src - dst) * 255 / 256;
        worst = std::max(worst, std::abs(want - int(got[c])));
      }
    }
  EXPECT_LE(worst, 1);
  // The date label below it.
  int changed = 0;
  for (int y = 386; y < 386 + 70; ++y)
    for (int x = 684; x < 684 + 19 * 12; ++x) changed += hovered.At(x, y)[0] != screen.At(x, y)[0];
  EXPECT_GT(changed, 50);
  // The page again once the load's fades have run.
  EXPECT_LE(ClosestTurnFrame(dir / "after", 300, 380, page), 1);
}
}  // namespace

namespace {
// The demo's own screens: SAVE opens page 1 of the save screen, its page button page 2
// (slots 15 to 28, two digits each), a right click the page again.
TEST(E2eSaveScreen, TheDemosSaveScreenTurnsToItsSecondPage) {
  TempDir dir, game;
  CopyDemoAtItsFirstPage(game.path(), "%SetSaveSysSetup(9,10);\n");
  const std::string input = MoveLine(1, "10 10") + ClickLines(201, kSave) + ClickLines(206, "600 720") + "214 rclick 10 10\n";
  ProgramResult r = RunGameWithInput(game.path(), dir / "in.txt", input,
                            {"--turns", "260", "--frames", dir / "f", "--every", "1", "--from", "200"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const FramePicture page = ReadTurnFrame(dir / "f", 200), first = ReadTurnFrame(dir / "f", 205),
                     second = ReadTurnFrame(dir / "f", 212);
  EXPECT_GT(MaxFrameDifference(page, first), 100);
  ASSERT_EQ(second.w, 1024);
  // The tens digits stand left of the units only on the second page.
  int changed = 0;
  for (int y = 80; y < 640; ++y)
    for (int x = 30; x < 46; ++x) changed += first.At(x, y)[0] != second.At(x, y)[0];
  EXPECT_GT(changed, 100);
  EXPECT_LE(ClosestTurnFrame(dir / "f", 216, 260, page), 1);
}
}  // namespace
