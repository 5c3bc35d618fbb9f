#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

// A story page in the custom message window through the headless runner: the text layer,
// the name plate of the layout and the page-wait icon in the frames; a wait point stops
// the next page's reveal.
namespace {
const std::string kDemoSources = std::string(VNRT_SOURCE_DIR) + "/demo";

bool Near(const uint8_t* p, int r, int g, int b, int tolerance = 3) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}
}  // namespace

TEST(MsgE2e, APageInTheCustomWindow) {
  TempDir src, out, frames;
  namespace fs = std::filesystem;
  WriteTextFile(src / "system.txt", "title = Message\nresolution = 1024x768\n");
  fs::create_directories(src / "pictures/data00");
  fs::create_directories(src / "pictures/data01");
  fs::copy_file(kDemoSources + "/pictures/data00/0.png", src / "pictures/data00/0.png");
  for (const char* p : {"0040.png", "0041.png", "0042.png"})
    fs::copy_file(kDemoSources + "/pictures/data01/" + p, src / "pictures/data01" + "/" + p);
  fs::create_directories(src / "definitions");
  fs::copy_file(kDemoSources + "/definitions/0000.txt", src / "definitions/0000.txt");
  WriteTextFile(src / "scripts/system/0000.txt", "%LoadAdvScript(0);");
  WriteTextFile(src / "scripts/story/0000.txt",
                "%SetMode(0);%SetBackGround(0,0);%SetBuffer(41);%LoadNameTemplate(42);"
                "%SetWindowColor(20,30,80,200);%SetWindowEx(40,0,0);\n"
                "%SetNameWindow(1,0);\n"
                "%SetMessage(255,255,255,\"「おはよう。」/r「うん。」\");\n%MoveAll(1,0);\n"
                "%EraseNameWindow(0);\n"
                "%SetMessage(255,0,0,\"あいう/wえお\");\n%MoveAll(1,0);\n");
  PackFixture(src.path(), out.path());
  WriteTextFile(src / "input.txt", "60 click 500 300\n");
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "110", "--input", src / "input.txt", "--frames", frames.path(),
                       "--every", "50", out.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;

  // Page 1, complete: white glyphs on both lines at the layout's text origin (x 80).
  const FramePicture page1 = ReadTurnFrame(frames.path(), 50);
  ASSERT_EQ(page1.w, 1024);
  auto white = [](const uint8_t* p) { return Near(p, 255, 255, 255, 3); };
  EXPECT_GT(page1.Count(78, 610, 260, 646, white), 40);
  EXPECT_GT(page1.Count(78, 646, 200, 678, white), 20);
  EXPECT_EQ(page1.Count(78, 690, 580, 750, white), 0);  // the bar's buttons start at x 584
  // The window band (picture 40) under the text, the name picture at the layout's place
  // and the page-wait icon of the definition.
  EXPECT_FALSE(Near(page1.At(600, 700), 255, 255, 255, 40));
  EXPECT_GT(page1.Count(72, 532, 92, 550, [](const uint8_t* p) { return Near(p, 255, 240, 200, 4); }), 20);
  EXPECT_GT(page1.Count(944, 716, 976, 748, [](const uint8_t* p) { return p[0] > 240 && p[2] > 100 && p[2] < 140; }),
            20);

  // Page 2 after the click: red glyphs of the three cells before the wait point only.
  const FramePicture page2 = ReadTurnFrame(frames.path(), 110);
  auto red = [](const uint8_t* p) { return p[0] > 240 && p[1] < 40 && p[2] < 40; };
  EXPECT_GT(page2.Count(78, 610, 150, 646, red), 20);
  EXPECT_EQ(page2.Count(152, 610, 400, 646, red), 0);
  EXPECT_EQ(page2.Count(78, 610, 400, 646, white), 0);
}

TEST(MsgE2e, TheDemoTellsItsPagesWithoutAMessageBox) {
  const std::string demo = std::string(VNRT_BINARY_DIR) + "/demo-game";
  ASSERT_TRUE(std::filesystem::exists(demo + "/data06.odn"));
  TempDir work, game;
  CopyDemoGame(game.path());
  std::string clicks = kDemoStartInput;
  for (int turn = 200; turn <= 900; turn += 100) clicks += std::to_string(turn) + " click 500 300\n";
  WriteTextFile(work / "input.txt", clicks);
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "1000", "--input", work / "input.txt", game.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
}
