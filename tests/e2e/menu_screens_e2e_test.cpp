// The flow chart and the system menu in packed fixture games run through the headless
// runner: the fades, the gated scene, the hover and its preview or roll, a click that jumps
// into a scene (its unlock entry in data/Flag.odn), the chart's right-click exit, and the
// message window's chart button there and back to the story; the demo's chart and
// chapter menu from its title.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/png_io.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
namespace fs = std::filesystem;
using Rgb = std::array<uint8_t, 3>;
constexpr int kW = 1024, kH = 768;

constexpr Rgb kStory = {90, 110, 70}, kChartBack = {40, 40, 80}, kRed = {200, 0, 0}, kGreen = {0, 200, 0},
              kYellow = {220, 220, 0}, kBlue = {0, 0, 200}, kWhite = {250, 250, 250}, kMagenta = {200, 0, 200};

bool Near(const uint8_t* p, const Rgb& c, int tolerance = 4) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(p[i]) - int(c[size_t(i)])) > tolerance) return false;
  return true;
}
bool Dark(const uint8_t* p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }

void WriteRgb(const fs::path& path, const Rgb& c, int w = kW, int h = kH) {
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = c[i % 3];
  ASSERT_TRUE(WritePngRgb(path, w, h, rgb.data()));
}
// A screen-size picture with alpha: rectangles of colour on a transparent sheet (a whole
// opaque sheet when there are none).
struct Box {
  int x, y, w, h;
  Rgb c;
};
void WriteRgba(const fs::path& path, const std::vector<Box>& boxes, const Rgb& whole = {0, 0, 0}, int w = kW,
               int h = kH) {
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0);
  for (size_t i = 0; i < rgba.size(); i += 4)
    if (boxes.empty()) rgba[i] = whole[0], rgba[i + 1] = whole[1], rgba[i + 2] = whole[2], rgba[i + 3] = 255;
  for (const Box& b : boxes)
    for (int y = b.y; y < b.y + b.h; ++y)
      for (int x = b.x; x < b.x + b.w; ++x) {
        uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        p[0] = b.c[0], p[1] = b.c[1], p[2] = b.c[2], p[3] = 255;
      }
  ASSERT_TRUE(WritePngRgba(path, w, h, rgba.data()));
}

// Unlock entry e of bank 0 in a flag file (eight entries a byte, three banks a group keyed
// alike; bank 2 stays empty, so its byte is the key).

class MenuScreensE2e : public ::testing::Test {
 protected:
  void Pack(const std::string& story, const std::string& definition) {
    WriteTextFile(src_ / "system.txt", "title = Chart\nresolution = 1024x768\n");
    for (const char* d : {"pictures/data00", "pictures/data01", "definitions"}) fs::create_directories(src_ / d);
    WriteRgb(src_ / "pictures/data00/0.png", kStory);
    WriteRgb(src_ / "pictures/data00/1.png", kChartBack);
    // The chart sheet, the second sheet (green) and the preview picture.
    WriteRgba(src_ / "pictures/data01/1.png", {}, kRed);
    WriteRgba(src_ / "pictures/data01/2.png", {}, kGreen);
    WriteRgba(src_ / "pictures/data01/3.png", {}, kYellow);
    // The system menu's parts sheet: the pin piece (blue) and its hover piece (white);
    // its roll picture (magenta from row 107).
    WriteRgba(src_ / "pictures/data01/5.png", {{0, 0, 64, 32, kBlue}, {64, 0, 64, 32, kWhite}});
    WriteRgba(src_ / "pictures/data01/6.png", {{0, 0, 8, 8, kBlue}});
    WriteRgba(src_ / "pictures/data01/7.png", {{0, 107, 1024, 277, kMagenta}});
    WriteTextFile(src_ / "definitions/0003.txt", definition);
    WriteTextFile(src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);");
    WriteTextFile(src_ / "scripts/story/0000.txt", "%SetMode(0);%SetBackGround(0,0);\n" + story);
    // The scenes: each sets its unlock entry and ends the game.
    WriteTextFile(src_ / "scripts/story/0001.txt", "%SetOmake(0,5);\n%Game_END(1);\n");
    WriteTextFile(src_ / "scripts/story/0002.txt", "%SetOmake(0,6);\n%Game_END(1);\n");
    PackFixture(src_.path(), game_.path());
  }
  std::string RunGame(int turns, const std::string& input) {
    WriteTextFile(src_ / "input.txt", input);
    auto r = RunProgram({VNRT_RUN_PATH, "--turns", std::to_string(turns), "--input", src_ / "input.txt", "--frames",
                         frames_.path(), "--every", "1", game_.path()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
    return r.out;
  }
  FramePicture Frame(int turn) const { return ReadTurnFrame(frames_.path(), turn); }
  std::vector<uint8_t> Flags() const {
    std::ifstream f(game_ / "data/Flag.odn", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  TempDir src_, game_, frames_;
};

// Scene 0 shown, scene 1 behind unlock entry 9, the exit at the bottom right.
const char kChart[] =
    "The chart of the fixture.\n"
    "%SetChartSystem(1,1,2);\n"
    "%SetChartObject(100,100,64,47,0,0,3,0,0,128,64,0);\n"
    "%SetChartObject(300,100,64,47,2,9,3,0,0,128,64,1);\n"
    "%SetChartLink(0,1);%SetChartLink(1,1);\n"
    "%SetChartExit(900,700,64,31,128,0);\n"
    "%SetExitLink(2);\n$";

}  // namespace

TEST_F(MenuScreensE2e, TheChartFadesInShowsTheOpenSceneAndJumpsIntoIt) {
  Pack("%SetChartMode(3,0);\n%Game_END(1);\n", kChart);
  const std::string out = RunGame(90, "30 move 320 120\n32 move 120 120\n36 click 120 120\n");
  // From black to the chart.
  const FramePicture first = Frame(1), shown = Frame(28);
  EXPECT_TRUE(Dark(first.At(600, 300)));
  EXPECT_TRUE(Near(shown.At(600, 300), kChartBack));
  EXPECT_TRUE(Near(shown.At(120, 120), kRed, 6));
  // The gated scene is missing, and resting on its place lights nothing.
  EXPECT_TRUE(Near(Frame(31).At(320, 120), kChartBack));
  // The hover lights the scene and shows its preview at (550, 450).
  const FramePicture lit = Frame(34);
  EXPECT_TRUE(Near(lit.At(120, 120), kGreen, 6));
  EXPECT_TRUE(Near(lit.At(560, 460), kYellow, 6));
  EXPECT_TRUE(Near(lit.At(545, 460), kChartBack));
  // The click covers the chart with black, then the scene runs: its unlock entry is saved.
  EXPECT_TRUE(Dark(Frame(53).At(600, 300)));
  EXPECT_NE(out.find("game ended"), std::string::npos) << out;
  const auto flags = Flags();
  EXPECT_TRUE(UnlockedInFlagFile(flags, 5));
  EXPECT_FALSE(UnlockedInFlagFile(flags, 6));
}

TEST_F(MenuScreensE2e, TheSecondChartModeLeavesByItsExitLinkOnARightClick) {
  Pack("%SetChartMode(3,1);\n%Game_END(1);\n", kChart);
  const std::string out = RunGame(90, "30 rclick 600 300\n");
  EXPECT_TRUE(Near(Frame(28).At(600, 300), kChartBack));
  EXPECT_NE(out.find("game ended"), std::string::npos) << out;
  const auto flags = Flags();
  EXPECT_TRUE(UnlockedInFlagFile(flags, 6));
  EXPECT_FALSE(UnlockedInFlagFile(flags, 5));
}

TEST_F(MenuScreensE2e, TheSystemMenuDropsInRollsOnHoverAndFadesIntoTheLabel) {
  // Object 0 labelled 1 with its roll; the statement after End is not read.
  Pack("%SetupRChart(3,1,5,6,0,0,1);\n%Game_END(1);\n",
       "%SetPinObject(0,0,64,32,64,0,0,0);\n%CreateMenuObject(200,304,0,1,0,0,0,0,0,0,0,0);\n"
       "%AddMenuRoll(0,7,0,0,0,0,0,0,0);\n%End();\n%CreateMenuObject(400,304,0,1,0,0,0,0,0,0,0,1);\n$");
  const std::string out = RunGame(100, "50 move 220 312\n54 click 220 312\n");
  EXPECT_TRUE(Dark(Frame(1).At(600, 100)));
  // The object has dropped to its place; the one after End is missing.
  const FramePicture shown = Frame(45);
  EXPECT_TRUE(Near(shown.At(600, 100), kChartBack));
  EXPECT_TRUE(Near(shown.At(230, 310), kBlue, 6));
  EXPECT_TRUE(Near(shown.At(430, 310), kChartBack));
  EXPECT_TRUE(Near(shown.At(300, 600), kChartBack));
  // On the way in it stood higher.
  int higher = 0;
  for (int t = 2; t < 45; ++t) higher += Near(Frame(t).At(230, 250), kBlue, 60);
  EXPECT_GT(higher, 0);
  // The hover: the highlight piece and the roll strip at y 491.
  const FramePicture lit = Frame(52);
  EXPECT_TRUE(Near(lit.At(230, 310), kWhite, 6));
  EXPECT_TRUE(Near(lit.At(300, 600), kMagenta, 6));
  // The choice fades to black and runs the label.
  EXPECT_TRUE(Dark(Frame(69).At(600, 100)));
  EXPECT_NE(out.find("game ended"), std::string::npos) << out;
  EXPECT_TRUE(UnlockedInFlagFile(Flags(), 5));
}

// An 800-wide story whose message window (type 20) carries the chart button for chart
// block 3: the button fades into the chart, and leaving it fades back to the story page,
// whose script then runs on. A click acts where the pointer rested the turn before.
TEST_F(MenuScreensE2e, TheWindowsChartButtonOpensTheChartAndLeavingGivesTheStoryBack) {
  constexpr int w = 800, h = 600;
  WriteTextFile(src_ / "system.txt", "title = Chart\nresolution = 800x600\n");
  for (const char* d : {"pictures/data00", "pictures/data01", "definitions"}) fs::create_directories(src_ / d);
  WriteRgb(src_ / "pictures/data00/0.png", kStory, w, h);
  WriteRgb(src_ / "pictures/data00/1.png", kChartBack, w, h);
  WriteRgba(src_ / "pictures/data01/1.png", {}, kRed, w, h);
  WriteRgba(src_ / "pictures/data01/2.png", {}, kGreen, w, h);
  WriteTextFile(src_ / "definitions/0003.txt",
                "%SetChartSystem(1,1,2);\n%SetChartObject(100,100,64,47,0,0,0,0,0,0,0,0);\n"
                "%SetChartExit(600,500,64,31,128,0);\n$");
  WriteTextFile(src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);");
  WriteTextFile(src_ / "scripts/story/0000.txt",
                "%SetMode(0);%SetBackGround(0,0);%SetWindow(0,20,3);\n"
                "%SetMessage(255,255,255,\"あいう\");\n%MoveAll(1,0);\n"
                "%SetMessage(255,255,255,\"えお\");\n%MoveAll(1,0);\n%Game_END(1);\n");
  PackFixture(src_.path(), game_.path());
  // The exit's own link, or a right click anywhere.
  struct Case {
    const char* name;
    const char* leave;
    bool lit;
  };
  for (const Case& c : {Case{"exit", "69 move 610 510\n70 click 610 510\n", true},
                        Case{"right click", "69 move 400 300\n70 rclick 400 300\n", false}}) {
    SCOPED_TRACE(c.name);
    const std::string out = RunGame(
        140, std::string("39 move 420 580\n40 click 420 580\n") + c.leave + "109 move 400 300\n110 click 400 300\n"
                                                                        "124 move 400 300\n125 click 400 300\n");
    // The page before the click: the story and its text.
    const FramePicture page = Frame(38);
    EXPECT_TRUE(Near(page.At(400, 300), kStory));
    const int text = page.Count(40, 470, 200, 510, [](const uint8_t* p) { return p[0] > 200 && p[2] > 200; });
    EXPECT_GT(text, 20);
    // The button fades the scene to black, then the chart of block 3 comes out of it.
    int dark = 0;
    for (int t = 41; t < 60; ++t) dark += Dark(Frame(t).At(400, 300));
    EXPECT_GT(dark, 0);
    const FramePicture chart = Frame(65);
    EXPECT_TRUE(Near(chart.At(400, 300), kChartBack));
    EXPECT_TRUE(Near(chart.At(120, 120), kRed, 6));
    EXPECT_TRUE(Near(chart.At(610, 510), kChartBack));
    EXPECT_EQ(Near(Frame(69).At(610, 510), kGreen, 6), c.lit);
    // Leaving fades the chart to black and gives the page back as it stood.
    EXPECT_LT(Frame(75).At(400, 300)[2], 60);
    EXPECT_LE(MaxFrameDifference(page, Frame(100)), 2);
    // The story runs on: the next page, then the end.
    const FramePicture next = Frame(120);
    EXPECT_TRUE(Near(next.At(400, 300), kStory));
    EXPECT_GT(MaxFrameDifference(page, next), 100);
    EXPECT_NE(out.find("game ended"), std::string::npos) << out;
  }
}

// The demo played from its title with scripted input; frames every ten turns.
class MenuScreensDemo : public ::testing::Test {
 protected:
  void Run(int turns, const std::string& input) {
    CopyDemoGame(game_.path());
    WriteTextFile(in_ / "input.txt", input);
    auto r = RunProgram({VNRT_RUN_PATH, "--turns", std::to_string(turns), "--input", in_ / "input.txt", "--frames",
                         frames_.path(), "--every", "10", game_.path()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
  }
  FramePicture Frame(int turn) const { return ReadTurnFrame(frames_.path(), turn); }
  TempDir game_, frames_, in_;
};

// The scene chart from the title's chart button: it fades in with the opening (flag 0) and
// without the scenes no route has unlocked yet; a hover lights the opening and shows its
// preview; the exit fades back to the title and its menu.
TEST_F(MenuScreensDemo, TheTitlesChartButtonOpensTheSceneChartAndItsExitLeadsBack) {
  Run(140, "30 move 312 520\n31 click 312 520\n32 move 10 10\n70 move 150 320\n90 move 930 720\n91 click 930 720\n");
  const FramePicture title = Frame(20), chart = Frame(60);
  constexpr Rgb kBack = {24, 24, 64}, kOpening = {90, 150, 220}, kMarker = {250, 140, 40};
  EXPECT_TRUE(Near(chart.At(600, 200), kBack, 6));
  EXPECT_TRUE(Near(chart.At(150, 335), kOpening, 6));
  EXPECT_TRUE(Near(chart.At(123, 302), kMarker, 10));  // the marker on the first scene
  EXPECT_FALSE(Near(chart.At(310, 335), {90, 190, 140}, 30));
  const FramePicture lit = Frame(80);
  EXPECT_TRUE(Near(lit.At(123, 302), kWhite, 6));
  EXPECT_GT(lit.At(560, 460)[2], 180);  // the day picture's sky in the preview
  EXPECT_LT(chart.At(560, 460)[2], 100);
  // The title again: its start button and the chart button where they stood.
  const FramePicture back = Frame(140);
  for (const auto& [x, y] : {std::pair{512, 420}, std::pair{312, 520}})
    EXPECT_TRUE(Near(back.At(x, y), {title.At(x, y)[0], title.At(x, y)[1], title.At(x, y)[2]}, 2));
  EXPECT_TRUE(Near(back.At(312, 520), {220, 120, 90}, 6));
}

// The chapter menu from the title's chapter button: it opens from the middle through the
// rule picture, its plates (not the secret way, whose unlock entry is not set) and buttons
// stand in place, a hover lights the second chapter and shows its roll, and its click fades
// to black and into the chapter's scene.
TEST_F(MenuScreensDemo, TheTitlesChapterButtonOpensTheChapterMenuAndAChoiceFadesIntoItsScene) {
  Run(150, "30 move 312 570\n31 click 312 570\n32 move 10 10\n95 move 512 264\n105 click 512 264\n");
  constexpr Rgb kFirst = {70, 130, 210}, kSecond = {80, 170, 120}, kSave = {90, 200, 120};
  const FramePicture opening = Frame(50), menu = Frame(90);
  // Half way the middle is nearly open, the corner still nearly black.
  EXPECT_GE(opening.At(512, 384)[2] + 12, menu.At(512, 384)[2]);
  EXPECT_LE(opening.At(100, 100)[2] + 30, menu.At(100, 100)[2]);
  EXPECT_TRUE(Near(menu.At(512, 184), kFirst, 6));
  EXPECT_TRUE(Near(menu.At(512, 264), kSecond, 6));
  EXPECT_TRUE(Near(menu.At(900, 60), kSave, 6));
  EXPECT_FALSE(Near(menu.At(500, 320), {190, 90, 150}, 30));
  const FramePicture lit = Frame(100);
  EXPECT_TRUE(Near(lit.At(394, 242), kWhite, 6));
  EXPECT_TRUE(Near(lit.At(300, 600), {26, 52, 42}, 6));  // the second chapter's band
  EXPECT_FALSE(Near(menu.At(300, 600), {26, 52, 42}, 6));
  EXPECT_TRUE(Dark(Frame(120).At(512, 384)));
  const FramePicture scene = Frame(150);
  EXPECT_FALSE(Near(scene.At(512, 264), kSecond, 30));
  EXPECT_GT(scene.At(512, 384)[2], 40);
}
