// The option screen in a packed fixture game through the headless runner: opened by the
// script, a click and a drag, the return, the choices kept in data\System.odn for the next
// run, and the music following its slider.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
namespace fs = std::filesystem;

constexpr int kW = 1024, kH = 768;

// A screen-size RGBA picture: transparent but for the boxes given.
struct Box {
  int x, y, w, h;
  uint8_t r, g, b;
};
void WriteSheet(const std::string& path, const std::vector<Box>& boxes) {
  std::vector<uint8_t> rgba(size_t(kW) * kH * 4, 0);
  for (const Box& b : boxes)
    for (int y = b.y; y < b.y + b.h; ++y)
      for (int x = b.x; x < b.x + b.w; ++x) {
        uint8_t* p = &rgba[(size_t(y) * kW + x) * 4];
        p[0] = b.r;
        p[1] = b.g;
        p[2] = b.b;
        p[3] = 255;
      }
  ASSERT_TRUE(WritePngRgba(path, kW, kH, rgba.data()));
}

// The option block: a shadow switch (On look red), music notches 0-20 (filled look green)
// at x 100 + 10 v, y 200, effect notches at y 300 with effect 2 as their test, and the
// return button.
std::string OptionBlock() {
  std::string s = "%SetOptionState(50,51);\n%SetFontShadow(100,100,40,20,0,40,0,0,0);\n";
  for (int v = 0; v <= 20; ++v)
    s += "%SetBGMVolume(" + std::to_string(100 + 10 * v) + ",200,10,20,0,100," + std::to_string(v) + "," +
         std::to_string(10 + v) + ");\n";
  for (int v = 0; v <= 20; ++v)
    s += "%SetSEVolume(" + std::to_string(100 + 10 * v) + ",300,10,20,0,100," + std::to_string(v) + "," +
         std::to_string(40 + v) + ",2);\n";
  return s + "%SetReturn(900,700,50,30,0,0,40);\n$";
}

bool Red(const uint8_t* p) { return p[0] > 200 && p[1] < 60; }
bool Green(const uint8_t* p) { return p[1] > 200 && p[0] < 60; }

class OptionE2e : public ::testing::Test {
 protected:
  void Pack(const std::string& story) {
    WriteTextFile(src_ / "system.txt", "title = Options\nresolution = 1024x768\n");
    fs::create_directories(src_ / "pictures/data00");
    fs::create_directories(src_ / "pictures/data01");
    std::vector<uint8_t> rgb(size_t(kW) * kH * 3, 80);
    ASSERT_TRUE(WritePngRgb((src_ / "pictures/data00/0.png"), kW, kH, rgb.data()));
    WriteSheet(src_ / "pictures/data01/0050.png", {{600, 600, 40, 40, 0, 0, 250}});
    WriteSheet(src_ / "pictures/data01/0051.png", {{0, 0, 40, 20, 250, 20, 20}, {0, 100, 10, 20, 20, 250, 20}});
    WriteTextFile(src_ / "definitions/0010.txt", OptionBlock());
    WriteTextFile(src_ / "sounds/ogg/data05.odn/1.tone", "tone 0 20 0.5 440\n");
    WriteTextFile(src_ / "sounds/ogg/data04.odn/2.tone", "tone 0 0.2 0.5 1200\n");
    WriteTextFile(src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);");
    WriteTextFile(src_ / "scripts/story/0000.txt", "%SetMode(0);%SetBackGround(0,0);\n" + story);
    game_ = PackFixture(src_.path(), out_ / "game");
  }
  ProgramResult Run(int turns, const std::string& input, const std::string& frames) {
    WriteTextFile(out_ / "input.txt", input);
    fs::create_directories(frames);
    return RunProgram({VNRT_RUN_PATH, "--turns", std::to_string(turns), "--input", (out_ / "input.txt"),
                       "--audio", (out_ / "heard.wav"), "--frames", frames, "--every", "1", "--desktop", desktop_,
                       game_});
  }
  TempDir src_, out_;
  std::string game_;
  std::string desktop_ = "1920x1080";
};

}  // namespace

// A click acts where the pointer stood at the turn before: each is moved to first. On a
// 1024 x 768 desktop the window is 800 x 600 and every point scales by 0.78125.
class OptionScaleE2e : public OptionE2e, public ::testing::WithParamInterface<const char*> {};

TEST_P(OptionScaleE2e, ChoicesAreMadeKeptAndDrawnAgain) {
  const std::string desktop = GetParam();
  const float scale = desktop == "1024x768" ? 0.78125f : 1.0f;
  desktop_ = desktop;
  auto at = [&](int turn, const char* what, int x, int y) {
    return std::to_string(turn) + " " + what + " " + std::to_string(std::lround(x * scale)) + " " +
           std::to_string(std::lround(y * scale)) + "\n";
  };
  Pack("%SetBGM(1);\n%SetOptionSetup(10,1);\n%SetOptionSetting();\n%SetFlag(0);\n%Game_END(1);\n");
  const std::string frames1 = (out_ / "f1");
  ProgramResult r = Run(60,
                        at(11, "move", 120, 110) + at(12, "click", 120, 110) + at(13, "move", 305, 210) +
                            at(14, "press", 305, 210) + at(15, "move", 255, 210) + at(16, "move", 205, 210) +
                            at(17, "move", 155, 210) + at(18, "release", 40, 400) + at(19, "move", 285, 310) +
                            at(20, "click", 285, 310) + at(39, "move", 920, 710) +
                            at(40, "click", 920, 710),
                        frames1);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Open, before the choices: the base's blue box, the shadow's On look, level 10.
  const FramePicture open = ReadTurnFrame(frames1, 11);
  EXPECT_TRUE(open.At(610, 610)[2] > 200);
  EXPECT_TRUE(Red(open.At(120, 110)));
  EXPECT_TRUE(Green(open.At(100 + 10 * 10 + 5, 210)));
  EXPECT_FALSE(Green(open.At(100 + 10 * 11 + 5, 210)));
  // After the click and the drag: no shadow, level 5.
  const FramePicture set = ReadTurnFrame(frames1, 30);
  EXPECT_FALSE(Red(set.At(120, 110)));
  EXPECT_TRUE(Green(set.At(100 + 10 * 5 + 5, 210)));
  EXPECT_FALSE(Green(set.At(100 + 10 * 6 + 5, 210)));
  // The return: the game went on to its end before the turns ran out.
  EXPECT_FALSE(fs::exists(FramePath(frames1, 60)));
  // The music at level 10 (-15 dB) before, level 5 (-22.5 dB) after the drag.
  const WavSound s = ReadWavFile((out_ / "heard.wav"));
  ASSERT_EQ(s.channels, 2);
  const double full = 0.5 * 32767 / std::sqrt(2.0);
  EXPECT_NEAR(WindowRms(s, 0, 4 * 0.033, 11 * 0.033), full * std::pow(10.0, -15.0 / 20), full * 0.02);
  EXPECT_NEAR(WindowRms(s, 0, 30 * 0.033, 38 * 0.033), full * std::pow(10.0, -22.5 / 20), full * 0.01);
  // The effect test at the level change to 18 (-3 dB) over the music.
  EXPECT_GT(WindowRms(s, 0, 21 * 0.033, 25 * 0.033), full * std::pow(10.0, -6.0 / 20));

  // The second run draws the kept choices.
  const std::string frames2 = (out_ / "f2");
  r = Run(14, "", frames2);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const FramePicture again = ReadTurnFrame(frames2, 12);
  EXPECT_FALSE(Red(again.At(120, 110)));
  EXPECT_TRUE(Green(again.At(100 + 10 * 5 + 5, 210)));
  EXPECT_FALSE(Green(again.At(100 + 10 * 6 + 5, 210)));
}

INSTANTIATE_TEST_SUITE_P(Desktops, OptionScaleE2e, ::testing::Values("1920x1080", "1024x768"));

TEST_F(OptionE2e, WithoutSetOptionSetupTheCommandDoesNothing) {
  Pack("%SetOptionSetting();\n%SetFlag(0);\n%Game_END(1);\n");
  const std::string frames = (out_ / "f");
  ProgramResult r = Run(30, "", frames);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(fs::exists(FramePath(frames, 30)));
  EXPECT_TRUE(fs::exists(fs::path(game_) / "data/Flag.odn"));
}

// The demo: the window's option button opens definition 8 over the first page; the
// return button gives the page back.
TEST(OptionDemoE2e, TheWindowsOptionButtonOpensTheScreen) {
  TempDir game, frames, work;
  CopyDemoAtItsFirstPage(game.path());
  WriteTextFile(work / "input.txt", "199 move 560 732\n200 click 560 732\n249 move 935 710\n250 click 935 710\n");
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "300", "--input", work / "input.txt", "--frames", frames.path(),
                       "--every", "10", game.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto yellow = [](const uint8_t* p) { return p[0] > 200 && p[1] > 180 && p[2] < 120; };
  // Music at level 10: notches 0-10 filled, 11 not.
  const FramePicture open = ReadTurnFrame(frames.path(), 230);
  EXPECT_TRUE(yellow(open.At(200 + 16 * 10 + 7, 112)));
  EXPECT_FALSE(yellow(open.At(200 + 16 * 11 + 7, 112)));
  const FramePicture back = ReadTurnFrame(frames.path(), 300);
  EXPECT_FALSE(yellow(back.At(200 + 16 * 10 + 7, 112)));
  EXPECT_GT(back.Count(78, 610, 600, 646, [](const uint8_t* p) { return p[0] > 240 && p[1] > 240; }), 100);
}
