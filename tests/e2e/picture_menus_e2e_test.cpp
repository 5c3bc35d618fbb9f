// The process menu and the custom menu in packed 1024 x 768 fixture games run through the
// headless runner: the pointer's effects checked in the frames and the sound, the branches
// read back as unlock entries from data\Flag.odn.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
namespace fs = std::filesystem;
using Rgb = std::array<uint8_t, 3>;

constexpr int kW = 1024, kH = 768;
constexpr Rgb kBackground = {90, 110, 70};
constexpr Rgb kMenuBackground = {30, 30, 60};
// The pieces of the layer sheet (picture 50) and of the parts picture (51).
constexpr Rgb kLight = {250, 40, 30};  // (0, 0) 64 x 32
constexpr Rgb kMark = {40, 250, 30};   // (0, 40) 16 x 16
constexpr Rgb kRoll = {30, 40, 250};   // (0, 64) 64 x 32
constexpr Rgb kSprite = {250, 250, 40};

bool Near(const uint8_t* p, const Rgb& c) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(p[i]) - int(c[size_t(i)])) > 6) return false;
  return true;
}

void Fill(std::vector<uint8_t>& rgba, int x0, int y0, int w, int h, const Rgb& c) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * kW + size_t(x)) * 4];
      p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    }
}
void PlainPicture(const std::string& path, const Rgb& c) {
  std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = c[i % 3];
  ASSERT_TRUE(WritePngRgb(path, kW, kH, rgb.data()));
}

// The process menu: owners 1 and 2 jump (their areas overlap at owner 1's corner), 3 and
// 4 are sound tests of tracks 1 and 2, 5 replays behind the unset flag 9, 6 replays
// script 3 behind flag 8.
const char* kProcessMenu =
    "%CreateProcess(1,1,100,100,64,32,0,0);%SetMouseArea(100,100,64,32,1);"
    "%CreateProcess(2,2,300,100,64,32,0,0);%SetMouseArea(150,120,64,32,2);"
    "%CreateProcess(3,0,100,300,64,32,0,0);%SetMouseArea(100,300,64,32,3);%SetSoundMode(3,1);"
    "%SetSelectAct(80,300,16,16,0,40,3);"
    "%CreateProcess(4,0,300,300,64,32,0,0);%SetMouseArea(300,300,64,32,4);%SetSoundMode(4,2);"
    "%SetSelectAct(280,300,16,16,0,40,4);"
    "%CreateProcess(5,1,100,500,64,32,0,0);%SetMouseArea(100,500,64,32,5);%SetFlagMode(5,0,9);"
    "%CreateProcess(6,3,300,500,64,32,0,0);%SetMouseArea(300,500,64,32,6);%SetFlagMode(6,0,8);$";

// The custom menu over picture 1: area 0 (script 4) always, area 1 (script 5) and its
// sprite once entry 5 is unlocked; the save button overlaps area 0's corner.
const char* kCustomMenu =
    "%SetCustomMenu(1,51,50);"
    "%CreateMenuArea(100,100,64,32,4,0);%SetMenuConditions(0,0,0,0);%SetMenuRoll(100,100,64,32,0,64,0);"
    "%SetSprite(0,0,32,32,400,100,0);%SetSprConditions(0,0,0,0);"
    "%CreateMenuArea(100,200,64,32,5,1);%SetMenuConditions(1,1,5,1);%SetMenuRoll(100,200,64,32,0,64,1);"
    "%SetSprite(0,0,32,32,400,200,1);%SetSprConditions(1,1,5,1);"
    "%SetSEFile(7,9);"
    "%SetMenuSave(140,120,64,32,0,0);%SetMenuLoad(600,500,64,32,0,0);%SetMenuExit(700,500,64,32,0,0);$";

// Input lines: "T click X Y" becomes a move on turn T - 1 and the click on turn T (the
// pointer's place is read once a turn).
std::string Script(const std::string& lines) {
  std::string out, line;
  for (size_t at = 0; at < lines.size();) {
    const size_t end = lines.find('\n', at);
    line = lines.substr(at, end - at);
    at = end == std::string::npos ? lines.size() : end + 1;
    int t, x, y;
    char what[16];
    if (std::sscanf(line.c_str(), "%d %15s %d %d", &t, what, &x, &y) == 4 && std::string(what) == "click")
      out += std::to_string(t - 1) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n";
    out += line + "\n";
  }
  return out;
}

class PictureMenus : public ::testing::Test {
 protected:
  void Pack(const std::string& story) {
    WriteTextFile(src_ / "system.txt", "title = Picture menus\nresolution = 1024x768\n");
    fs::create_directories(src_ / "pictures/data00");
    fs::create_directories(src_ / "pictures/data01");
    PlainPicture(src_ / "pictures/data00/0.png", kBackground);
    PlainPicture(src_ / "pictures/data00/1.png", kMenuBackground);
    std::vector<uint8_t> sheet(size_t(kW) * kH * 4, 0), parts(size_t(kW) * kH * 4, 0);
    Fill(sheet, 0, 0, 64, 32, kLight);
    Fill(sheet, 0, 40, 16, 16, kMark);
    Fill(sheet, 0, 64, 64, 32, kRoll);
    Fill(parts, 0, 0, 32, 32, kSprite);
    ASSERT_TRUE(WritePngRgba(src_ / "pictures/data01/0050.png", kW, kH, sheet.data()));
    ASSERT_TRUE(WritePngRgba(src_ / "pictures/data01/0051.png", kW, kH, parts.data()));
    WriteTextFile(src_ / "sounds/ogg/data05.odn/1.tone", "length 3\ntone 0 0.15 0.4 440\n");
    WriteTextFile(src_ / "sounds/ogg/data05.odn/2.tone", "length 3\ntone 0 2 0.4 880\n");
    WriteTextFile(src_ / "sounds/ogg/data04.odn/7.tone", "tone 0 0.1 0.4 1500\n");
    WriteTextFile(src_ / "sounds/ogg/data04.odn/9.tone", "tone 0 0.1 0.4 1000\n");
    WriteTextFile(src_ / "definitions/0001.txt", kProcessMenu);
    WriteTextFile(src_ / "definitions/0002.txt", kCustomMenu);
    WriteTextFile(src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);");
    WriteTextFile(src_ / "scripts/story/0000.txt", "%SetMode(0);%SetBackGround(0,0);%SetBuffer(50);\n" + story);
    for (int s = 1; s <= 5; ++s)
      WriteTextFile(src_ / ("scripts/story/000" + std::to_string(s) + ".txt"),
                    "%System_UnLock();%SetOmake(0," + std::to_string(s) + ");%Game_END(1);\n");
    PackFixture(src_.path(), game_.path());
  }
  // Runs a fresh copy of the packed game; the unlock entries 1 to 5 afterwards.
  std::vector<bool> Run(int turns, const std::string& input, const std::string& desktop = "", int from = 1) {
    TempDir copy, in;
    fs::copy(game_.path(), copy.path(), fs::copy_options::recursive);
    WriteTextFile(in / "input.txt", Script(input));
    std::vector<std::string> argv{VNRT_RUN_PATH, "--turns", std::to_string(turns), "--input", in / "input.txt",
                                  "--frames", frames_.path(), "--every", "1", "--from", std::to_string(from),
                                  "--audio", audio_ / "out.wav"};
    if (!desktop.empty()) argv.insert(argv.end(), {"--desktop", desktop});
    argv.push_back(copy.path());
    auto r = RunProgram(argv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
    out_ = r.out;
    std::ifstream f(copy / "data/Flag.odn", std::ios::binary);
    const std::vector<uint8_t> flags{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    std::vector<bool> got;
    for (int e = 1; e <= 5; ++e) got.push_back(UnlockedInFlagFile(flags, e));
    return got;
  }
  static std::vector<bool> Only(int e) {
    std::vector<bool> v(5, false);
    if (e > 0) v[size_t(e - 1)] = true;
    return v;
  }
  bool Ended() const { return out_.find("game ended") != std::string::npos; }
  FramePicture Frame(int turn) const { return ReadTurnFrame(frames_.path(), turn); }
  WavSound Sound() const { return ReadWavFile(audio_ / "out.wav"); }
  // The loudest side's RMS around a turn's time, from `from` to `to` seconds after it.
  static double Loudness(const WavSound& s, int turn, double from, double to) {
    const double t = (turn - 1) * 0.033;
    return std::max(WindowRms(s, 0, t + from, t + to), WindowRms(s, 1, t + from, t + to));
  }

  TempDir src_, game_, frames_, audio_;
  std::string out_;
};

}  // namespace

TEST_F(PictureMenus, ProcessMenuLightsAnOwnerAndTheLowerOwnerTakesTheEdge) {
  Pack("%SetModeEx(0,1);\n%Game_END(1);\n");
  // The corner of owner 1's area, inside owner 2's as well.
  EXPECT_EQ(Run(14, "5 move 164 132\n9 click 164 132\n"), Only(1));
  EXPECT_TRUE(Ended());
  const FramePicture lit = Frame(7);
  EXPECT_TRUE(Near(lit.At(110, 110), kLight));
  EXPECT_TRUE(Near(lit.At(163, 131), kLight));
  EXPECT_TRUE(Near(lit.At(320, 110), kBackground));  // owner 2 is not lit
  EXPECT_TRUE(Near(lit.At(90, 110), kBackground));
  EXPECT_TRUE(Near(Frame(4).At(110, 110), kBackground));
}

TEST_F(PictureMenus, ProcessMenuEdgesAtTheStretchedScale) {
  Pack("%SetModeEx(0,1);\n%Game_END(1);\n");
  // On a 1024 x 768 desktop the window is 800 wide and the scale 0.78125: owner 1's area
  // ends at (128.1, 103.1), owner 2's starts at (117.2, 93.75).
  EXPECT_EQ(Run(12, "6 click 128 103\n", "1024x768"), Only(1));
  EXPECT_EQ(Run(12, "6 click 129 104\n", "1024x768"), Only(2));
}

TEST_F(PictureMenus, SoundTestsPlayOnceMoveTheMarkAndTheReplayFadesToBlack) {
  Pack("%SetFlag(8);%SetModeEx(0,1);\n%Game_END(1);\n");
  const std::string input =
      "7 click 120 310\n14 click 120 310\n22 click 320 310\n26 click 120 510\n29 click 320 510\n";
  EXPECT_EQ(Run(70, input), Only(3));
  EXPECT_TRUE(Ended());
  const FramePicture first = Frame(10), second = Frame(24);
  EXPECT_TRUE(Near(first.At(85, 305), kMark));
  EXPECT_TRUE(Near(first.At(285, 305), kBackground));
  EXPECT_TRUE(Near(second.At(85, 305), kBackground));
  EXPECT_TRUE(Near(second.At(285, 305), kMark));
  // The gated owner did nothing: the menu is still up three turns later.
  EXPECT_TRUE(Near(Frame(28).At(285, 305), kMark));
  // The fade to black at rate 4500: darker turn by turn, black within 20 turns.
  const int mid = Frame(37).At(600, 700)[1];
  EXPECT_LT(mid, kBackground[1] - 20);
  EXPECT_GT(mid, 10);
  EXPECT_LT(Frame(47).At(600, 700)[1], 15);

  const WavSound s = Sound();
  ASSERT_GT(s.frames, 0);
  EXPECT_GT(Loudness(s, 7, 0.0, 0.25), 500.0);  // track 1's onset
  EXPECT_LT(Loudness(s, 14, 0.05, 0.2), 100.0);  // not restarted
  EXPECT_GT(Loudness(s, 22, 0.1, 0.3), 500.0);  // track 2
}

TEST_F(PictureMenus, CustomMenuShowsOnlyOpenSpritesAndAHiddenAreaIsInert) {
  Pack("%SetCstMenuMode(2);\n%Game_END(1);\n");
  const std::string input =
      "4 click 120 110\n72 move 120 210\n80 move 120 110\n88 move 130 115\n94 click 120 210\n100 click 150 125\n";
  EXPECT_EQ(Run(110, input, "", 70), Only(4));
  EXPECT_TRUE(Ended());
  const FramePicture menu = Frame(78);
  EXPECT_TRUE(Near(menu.At(600, 300), kMenuBackground));
  EXPECT_TRUE(Near(menu.At(410, 110), kSprite));
  EXPECT_TRUE(Near(menu.At(410, 210), kMenuBackground));
  EXPECT_TRUE(Near(menu.At(110, 205), kMenuBackground));  // the hidden area does not light
  EXPECT_TRUE(Near(Frame(84).At(110, 105), kRoll));
  const WavSound s = Sound();
  ASSERT_GT(s.frames, 0);
  EXPECT_LT(Loudness(s, 72, 0.0, 0.2), 100.0);
  EXPECT_GT(Loudness(s, 80, 0.0, 0.2), 500.0);  // the hover sound
  EXPECT_LT(Loudness(s, 88, 0.02, 0.2), 100.0);  // inside the same area: once
}

TEST_F(PictureMenus, CustomMenuUnlockedAreaHoversAgainAndJumps) {
  Pack("%SetOmake(0,5);%SetCstMenuMode(2);\n%Game_END(1);\n");
  EXPECT_EQ(Run(110, "80 move 120 110\n88 move 120 210\n100 click 120 210\n", "", 70),
            std::vector<bool>({0, 0, 0, 0, 1}));
  EXPECT_TRUE(Ended());
  const FramePicture f = Frame(95);
  EXPECT_TRUE(Near(f.At(410, 210), kSprite));
  EXPECT_TRUE(Near(f.At(110, 205), kRoll));
  EXPECT_TRUE(Near(f.At(110, 105), kMenuBackground));
  const WavSound s = Sound();
  EXPECT_GT(Loudness(s, 80, 0.0, 0.2), 500.0);
  EXPECT_GT(Loudness(s, 88, 0.0, 0.2), 500.0);  // another area: again
}

TEST_F(PictureMenus, CustomMenuButtonsLightButDoNothingWhileLocked) {
  Pack("%System_Lock();%SetCstMenuMode(2);\n%Game_END(1);\n");
  // The exit button's last row is out; above it, it lights and does nothing.
  EXPECT_EQ(Run(110, "72 move 710 532\n76 move 710 531\n84 click 710 510\n90 click 190 145\n100 click 120 110\n", "",
                70),
            Only(4));
  EXPECT_TRUE(Near(Frame(74).At(705, 505), kMenuBackground));
  EXPECT_TRUE(Near(Frame(80).At(705, 505), kLight));
  EXPECT_TRUE(Near(Frame(88).At(705, 505), kLight));
}

TEST_F(PictureMenus, CustomMenuSaveButtonOpensTheSaveScreen) {
  Pack("%SetCstMenuMode(2);\n%Game_END(1);\n");
  Run(100, "72 click 190 145\n80 move 120 110\n", "", 70);
  // In the save screen the menu's areas no longer light.
  EXPECT_FALSE(Near(Frame(90).At(110, 105), kRoll));
  EXPECT_FALSE(Ended());
}

// The demo's extras room, entered straight from the start: the sound room's mark on the
// playing track, the page move, the replay behind the fade to black, then the chapter
// select with only chapter 1 shown.
TEST(PictureMenusDemo, TheExtrasRoomPlaysMovesReplaysAndShowsTheChapterSelect) {
  TempDir src, scripts, game, frames, in;
  CopyDemoGame(game.path());
  // The demo's scripts packed anew with a start script that goes to the extras room.
  const std::string demo = std::string(VNRT_SOURCE_DIR) + "/demo";
  fs::copy_file(demo + "/system.txt", src / "system.txt");
  fs::copy(demo + "/scripts", src / "scripts", fs::copy_options::recursive);
  WriteTextFile(src / "scripts/system/0000.txt", "%SetFlag(0);%LoadSysScript(22);");
  PackFixture(src.path(), scripts.path());
  for (const char* archive : {"data02.odn", "data03.odn"})
    fs::copy_file(scripts / archive, game / archive, fs::copy_options::overwrite_existing);
  WriteTextFile(in / "input.txt", Script("10 click 500 220\n20 click 500 460\n30 click 500 280\n"));
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "200", "--input", in / "input.txt", "--frames", frames.path(),
                       "--every", "5", game.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
  EXPECT_TRUE(Near(ReadTurnFrame(frames.path(), 15).At(410, 218), {250, 230, 60}));
  EXPECT_TRUE(Near(ReadTurnFrame(frames.path(), 25).At(440, 270), {200, 70, 110}));  // the second page
  const FramePicture end = ReadTurnFrame(frames.path(), 200);
  EXPECT_TRUE(Near(end.At(400, 290), {60, 120, 200}));      // chapter 1's plate
  EXPECT_FALSE(Near(end.At(400, 370), {200, 90, 140}));     // chapter 2's is not shown
}
