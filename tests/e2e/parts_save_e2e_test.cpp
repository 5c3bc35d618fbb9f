// A page with an object part, a free part and a looping animation slot saved into slot 1
// from the save screen, then loaded from the load screen in a new run of the headless
// runner over a page without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
namespace fs = std::filesystem;
const std::string kDemoSources = std::string(VNRT_SOURCE_DIR) + "/demo";

// The object part (data05 picture 0): 64 x 48 of one colour.
constexpr uint8_t kPart[3] = {250, 20, 200};
constexpr int kPartX = 200, kPartY = 200;
// The free part (the demo's data08 picture 0) and the slot's pieces of the parts sheet.
constexpr int kFreeX = 432, kFreeY = 120, kSlotX = 496, kSlotY = 200;

// The save and load screens as blocks 8 and 9: rows 1 and 2 for slots 1 and 2.
std::string ScreenBlock(bool save) {
  std::string s = save ? "the save screen\n" : "the load screen\n";
  s += "%SetSaveSysState(0,41,0,0,1024,768,0,0,0);\n";
  for (int r = 1; r <= 2; ++r)
    s += "%SetLoadMenu(80," + std::to_string(120 + 40 * r) + "," + std::to_string(r) + "," + std::to_string(r) + ");\n";
  s += "%CloseSaveSystem(880,700,64,20,128,421);\n$\n";
  return s;
}
constexpr const char* kSlot1Row = "280 170";
constexpr const char* kYes = "379 405";

// Page 1 without parts; then the parts and the slot, and page 2 over them.
void PackPartsGame(const std::string& to) {
  TempDir src;
  WriteTextFile(src / "system.txt", "title = Parts\nresolution = 1024x768\n");
  fs::create_directories(src / "pictures/data00");
  fs::create_directories(src / "pictures/data01");
  fs::create_directories(src / "pictures/data05");
  fs::create_directories(src / "pictures/data08");
  fs::copy_file(kDemoSources + "/pictures/data00/0.png", src / "pictures/data00/0.png");
  for (const char* p : {"0040.png", "0041.png", "0042.png"})
    fs::copy_file(kDemoSources + "/pictures/data01/" + p, src / "pictures/data01" + "/" + p);
  fs::copy_file(kDemoSources + "/pictures/data08/0.png", src / "pictures/data08/0.png");
  std::vector<uint8_t> part(size_t(64) * 48 * 4);
  for (size_t k = 0; k < part.size(); k += 4) {
    std::copy_n(kPart, 3, &part[k]);
    part[k + 3] = 255;
  }
  ASSERT_TRUE(WritePngRgba(src / "pictures/data05/0.png", 64, 48, part.data()));
  fs::create_directories(src / "definitions");
  // The window without the page-wait icon and the bar: the slot is all that moves.
  WriteTextFile(src / "definitions/0000.txt",
                "The window.\n%SetWindowPos(32,560,960,196,32,561,0,0);\n%SetFontPosition(80,624);\n"
                "%SetNamePosition(48,524);\n$\n");
  fs::copy_file(kDemoSources + "/definitions/0007.txt", src / "definitions/0007.txt");
  WriteTextFile(src / "definitions/0008.txt", ScreenBlock(true));
  WriteTextFile(src / "definitions/0009.txt", ScreenBlock(false));
  fs::create_directories(src / "scripts/system");
  fs::create_directories(src / "scripts/story");
  WriteTextFile(src / "scripts/system/0000.txt", "%SetSaveSysSetup(8,9);\n%LoadAdvScript(0);\n");
  WriteTextFile(src / "scripts/story/0000.txt",
                "%SetMode(0);\n%SetBackGround(0,0);\n%SetBuffer(41);\n%LoadNameTemplate(42);\n"
                "%SetWindowColor(20,30,80,200);\n%SetWindowEx(40,0,0);\n"
                "%SetMessage(255,255,255,\"「おはよう。」\");\n%MoveAll(1,0);\n"
                "%CreateFreeSpace(160,48);\n%SetFreeParts(0," + std::to_string(kFreeX) + "," + std::to_string(kFreeY) +
                    ",160,48,0,0,0);\n"
                "%SetObjParts(0," + std::to_string(kPartX) + "," + std::to_string(kPartY) + ",64,48,0,0,0,0,0);\n"
                "%LoadAnimeFile(7,0,3);\n%StartAnime(0,1,0);\n%SetWait(300,0);\n"
                "%SetMessage(255,255,255,\"「川沿いを歩こう。」\");\n%MoveAll(1,0);\n"
                "%SetMessage(255,255,255,\"「うん。」\");\n%MoveAll(1,0);\n");
  PackFixture(src.path(), to);
}

bool Near(const uint8_t* p, const uint8_t* q, int tolerance) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(p[c]) - int(q[c])) > tolerance) return false;
  return true;
}

// The pixels of a rectangle that differ between two frames.
int Differing(const FramePicture& a, const FramePicture& b, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += !Near(a.At(x, y), b.At(x, y), 8);
  return n;
}
// The turns of [from, to] whose frame differs from the one before.
int Changes(const std::string& dir, int from, int to) {
  int n = 0;
  for (int t = from + 1; t <= to; ++t) n += MaxFrameDifference(ReadTurnFrame(dir, t), ReadTurnFrame(dir, t - 1)) > 0;
  return n;
}

TEST(E2ePartsSave, ASaveOfPartsAndARunningSlotLoadsInANewRunToTheSameFrame) {
  TempDir dir, game;
  PackPartsGame(game.path());
  // Page 1, a click, page 2 with the parts; the save screen, row 1 and Yes; a right click
  // closes the screen.
  const std::string save_input = MoveLine(1, "10 10") + ClickLines(60, "500 300") + "150 command 40066\n" +
                                 ClickLines(155, kSlot1Row) + ClickLines(160, kYes) + MoveLine(165, "10 10") + "166 rclick 10 10\n";
  ProgramResult r = RunGameWithInput(game.path(), dir / "save.txt", save_input,
                            {"--turns", "195", "--frames", dir / "before", "--every", "1", "--from", "120"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
  ASSERT_TRUE(fs::exists(game / "data/save01.odn")) << r.err;
  const FramePicture page2 = ReadTurnFrame(dir / "before", 145);
  ASSERT_EQ(page2.w, 1024);
  // The slot loops its four pieces while the page waits (a piece every five turns).
  EXPECT_GE(Changes(dir / "before", 120, 149), 5);
  // The screen closed again: page 2 in some phase of the slot's loop.
  EXPECT_LE(ClosestTurnFrame(dir / "before", 170, 195, page2), 1);

  // A new run: page 1, the load screen, row 1 and Yes.
  const std::string load_input =
      MoveLine(1, "10 10") + "60 command 40067\n" + ClickLines(65, kSlot1Row) + ClickLines(70, kYes) + MoveLine(75, "10 10");
  r = RunGameWithInput(game.path(), dir / "load.txt", load_input,
              {"--turns", "200", "--frames", dir / "after", "--every", "1", "--from", "58"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
  // Page 2 shows the object part, the free part and the slot; page 1 none of them.
  const FramePicture page1 = ReadTurnFrame(dir / "after", 58);
  ASSERT_EQ(page1.w, 1024);
  EXPECT_TRUE(Near(page2.At(kPartX + 32, kPartY + 24), kPart, 2));
  EXPECT_FALSE(Near(page1.At(kPartX + 32, kPartY + 24), kPart, 40));
  EXPECT_GT(Differing(page2, page1, kFreeX, kFreeY, 160, 48), 2000);
  EXPECT_GT(Differing(page2, page1, kSlotX, kSlotY, 32, 32), 20);
  // Page 2 again with its parts once the load's fades have run; the slot loops on from
  // the piece it was saved at, so some turn shows the same piece.
  EXPECT_LE(ClosestTurnFrame(dir / "after", 160, 200, page2), 1);
  EXPECT_GE(Changes(dir / "after", 160, 200), 6);
}
}  // namespace
