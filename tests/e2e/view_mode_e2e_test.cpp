// The view mode of a packed game through the headless runner: clicks step through the
// unlocked views, the locked one never shows, the wheel steps back and stops at the last
// unlocked view, and a right click fades out to script 1.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
namespace fs = std::filesystem;
using Rgb = std::array<uint8_t, 3>;

// Pictures 1 to 4 are the views; 5 the scene the gallery is left for.
constexpr Rgb kPictures[] = {{0, 0, 0}, {200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {200, 200, 30}, {90, 20, 160}};

void WriteSolid(const std::string& path, Rgb c) {
  std::vector<uint8_t> rgb(size_t(1024) * 768 * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = c[0], rgb[i + 1] = c[1], rgb[i + 2] = c[2];
  ASSERT_TRUE(WritePngRgb(path, 1024, 768, rgb.data()));
}

bool Shows(const FramePicture& f, Rgb c) {
  const uint8_t* p = f.At(500, 300);
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(p[i]) - int(c[i])) > 2) return false;
  return true;
}

// Which picture a frame shows, or -1.
int Shown(const FramePicture& f) {
  for (int i = 1; i <= 5; ++i)
    if (Shows(f, kPictures[i])) return i;
  return -1;
}
}  // namespace

TEST(ViewModeE2e, ClicksAndTheWheelStepThroughTheUnlockedViewsAndARightClickLeaves) {
  TempDir src, game, in, frames;
  WriteTextFile(src / "system.txt", "title = 鑑賞\nresolution = 1024x768\n");
  fs::create_directories(src / "pictures/data00");
  for (int i = 0; i <= 5; ++i) WriteSolid(src / ("pictures/data00/" + std::to_string(i) + ".png"), kPictures[i]);
  fs::create_directories(src / "scripts/system");
  // Entries 1, 2 and 4 unlocked; the ViewDec leaves two steps forward from the first view.
  WriteTextFile(src / "scripts/system/0000.txt",
                "%SetOmake(0,1);%SetOmake(0,2);%SetOmake(0,4);\n%SetMode(23);\n%ViewMode(0,1);%ViewDec();\n"
                "%GetOmake(0,1);#%View(0);%SetBackGround(1,0);%MoveAll(1,0);#\n"
                "%GetOmake(0,2);#%View(1);%SetBackGround(2,0);%MoveAll(1,0);#\n"
                "%GetOmake(0,3);#%View(2);%SetBackGround(3,0);%MoveAll(1,0);#\n"
                "%GetOmake(0,4);#%View(3);%SetBackGround(4,0);%MoveAll(1,0);#\n"
                "%MoveAll(1,0);\n%ViewMode(0,0);\n%SetWait(100000,0);\n");
  WriteTextFile(src / "scripts/system/0001.txt", "%SetMode(0);\n%SetBackGround(5,0);\n%FadeIN(0);\n%SetWait(100000,0);\n");
  PackFixture(src.path(), game.path());
  WriteTextFile(in / "input.txt",
                "20 click 500 300\n30 click 500 300\n40 wheel 1\n50 click 500 300\n60 wheel -1\n70 rclick 500 300\n");
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "120", "--input", in / "input.txt", "--frames", frames.path(),
                       "--every", "1", game.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
  std::vector<int> shown;
  for (int t = 1; t <= 120; ++t) shown.push_back(Shown(ReadTurnFrame(frames.path(), t)));
  auto at = [&](int t) { return shown.at(size_t(t - 1)); };
  EXPECT_EQ(at(19), 1);
  EXPECT_EQ(at(28), 2);  // a click: the next unlocked view
  EXPECT_EQ(at(38), 4);  // the locked view 2 is passed over
  EXPECT_EQ(at(48), 2);  // the wheel away: back to the view before
  EXPECT_EQ(at(58), 4);
  EXPECT_EQ(at(68), 4);  // the wheel towards: no view after the last unlocked one
  for (int s : shown) EXPECT_NE(s, 3);
  // The right click: a fade to black at rate 6200 (20 levels a turn), then script 1's picture.
  const int fade = 71;
  EXPECT_EQ(at(fade - 1), 4);
  const FramePicture during = ReadTurnFrame(frames.path(), fade + 4);
  const uint8_t* p = during.At(500, 300);
  EXPECT_LT(p[0], 150);
  EXPECT_GT(p[0], 100);
  EXPECT_EQ(at(120), 5);
}
