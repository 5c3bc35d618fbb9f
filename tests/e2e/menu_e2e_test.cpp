// The demo's title menu and in-story menu in packed fixture games run through the
// headless runner: the buttons' pieces at their places, the title plate entering from the
// right, and the menu's conditional button following the flag.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/blend.h"
#include "platform/png_io.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
namespace fs = std::filesystem;
using Rgb = std::array<uint8_t, 3>;

const std::string kDemoSources = std::string(VNRT_SOURCE_DIR) + "/demo";
constexpr int kW = 1024, kH = 768;
constexpr Rgb kBackground = {90, 110, 70};

// An opaque sheet piece over the background at 255, as the masked blend draws it.
Rgb Over(const Rgb& c) {
  Rgb out;
  for (int i = 0; i < 3; ++i)
    out[size_t(i)] = BlendStep(kBackground[size_t(i)], BlendStep(kBackground[size_t(i)], c[size_t(i)], 255), 255);
  return out;
}
bool Near(const uint8_t* p, const Rgb& c) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(p[i]) - int(c[size_t(i)])) > 3) return false;
  return true;
}

constexpr auto kReplace = fs::copy_options::overwrite_existing;

class MenuE2e : public ::testing::Test {
 protected:
  // A 1024 x 768 game: a plain background, the demo's menu sheet and definitions 4 and 5.
  void Pack(const std::string& story, const std::string& system = "%LoadAdvScript(0);") {
    WriteTextFile(src_ / "system.txt", "title = Menus\nresolution = 1024x768\n");
    fs::create_directories(src_ / "pictures/data00");
    fs::create_directories(src_ / "pictures/data01");
    std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = kBackground[i % 3];
    ASSERT_TRUE(WritePngRgb(src_ / "pictures/data00/0.png", kW, kH, rgb.data()));
    fs::copy_file(kDemoSources + "/pictures/data01/0045.png", src_ / "pictures/data01/0045.png", kReplace);
    fs::create_directories(src_ / "definitions");
    for (const char* d : {"0004.txt", "0005.txt", "0006.txt"})
      fs::copy_file(kDemoSources + "/definitions/" + d, src_ / "definitions" + "/" + d, kReplace);
    WriteTextFile(src_ / "scripts/system/0000.txt", system);
    WriteTextFile(src_ / "scripts/story/0000.txt", "%SetMode(0);%SetBackGround(0,0);\n" + story);
    PackFixture(src_.path(), game_.path());
  }
  // Runs the game with frames every turn, scripted input when given and other options.
  ProgramResult RunGame(int turns, const std::string& input = "", std::vector<std::string> options = {}) {
    std::vector<std::string> argv = {VNRT_RUN_PATH, "--turns", std::to_string(turns), "--frames", frames_.path(),
                                     "--every", "1"};
    if (!input.empty()) {
      WriteTextFile(input_ / "input.txt", input);
      argv.insert(argv.end(), {"--input", input_ / "input.txt"});
    }
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(game_.path());
    auto r = RunProgram(argv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
    return r;
  }
  // The unlock byte of bank 0's first group as the game left it in data/Flag.odn (masked:
  // compare it with a run that set nothing by the difference).
  uint8_t UnlockGroup0() const {
    std::ifstream f(game_ / "data/Flag.odn", std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return b.size() > kUnlockGroup0 ? b[kUnlockGroup0] : 0;
  }
  FramePicture Frame(int turn) const { return ReadTurnFrame(frames_.path(), turn); }

  // The hover sound (system effect 7) a short tone; the other system effects silent.
  void WriteHoverSound() {
    WriteTextFile(src_ / "sounds/ogg/data04.odn/7.tone", "tone 0 0.05 0.3 1500\n");
    for (const char* n : {"4", "9"})
      WriteTextFile(src_ / (std::string("sounds/ogg/data04.odn/") + n + ".tone"), "length 0.05\n");
  }
  // The captured sound holds the hover sound after the moves of turns 10 and 30, nothing else.
  void ExpectHoverSoundsAtTurns10And30Only() const {
    const WavSound s = ReadWavFile(input_ / "heard.wav");
    ASSERT_EQ(s.channels, 2);
    auto heard = [&](int from, int to) { return WindowRms(s, 0, from * 0.033, to * 0.033); };
    EXPECT_EQ(heard(0, 9), 0.0);
    EXPECT_GT(heard(9, 15), 100.0);
    EXPECT_EQ(heard(15, 29), 0.0);
    EXPECT_GT(heard(29, 35), 100.0);
  }

  static constexpr size_t kUnlockGroup0 = 65536;
  TempDir src_, game_, frames_, input_;
};

// The title buttons' colours as the menu picture tool draws them.
const Rgb kButtons[] = {{200, 60, 60}, {60, 160, 200}, {60, 200, 90}, {200, 180, 60}};

}  // namespace

TEST_F(MenuE2e, TheTitleMenuShowsItsButtonsAndThePlateEntersFromTheRight) {
  Pack("%SetMenu(4);%SetMode(2);\n%Game_END(1);\n");
  RunGame(40);
  const FramePicture last = Frame(40);
  for (int k = 0; k < 4; ++k) {
    const int y = 400 + 50 * k;
    EXPECT_TRUE(Near(last.At(512, y + 20), Over(kButtons[k]))) << "button " << k;
    const Rgb rim = {uint8_t(kButtons[k][0] / 2), uint8_t(kButtons[k][1] / 2), uint8_t(kButtons[k][2] / 2)};
    EXPECT_TRUE(Near(last.At(433, y + 1), Over(rim))) << "button " << k << "'s rim";
    EXPECT_TRUE(Near(last.At(430, y + 20), kBackground)) << "left of button " << k;
  }
  // The plate at its place, its rim and body.
  EXPECT_TRUE(Near(last.At(384 + 128, 232), Over({120, 60, 160})));
  EXPECT_TRUE(Near(last.At(386, 202), Over({240, 220, 250})));
  // On the way in: the plate's left edge moves left turn by turn until it stands at 384.
  auto left_edge = [](const FramePicture& f) {
    for (int x = 0; x < kW; ++x)
      if (Near(f.At(x, 232), Over({120, 60, 160})) || Near(f.At(x, 232), Over({240, 220, 250}))) return x;
    return -1;
  };
  int before = kW, moving = 0;
  for (int t = 1; t <= 40; ++t) {
    const int x = left_edge(Frame(t));
    if (x < 0) continue;
    EXPECT_LE(x, before) << t;
    if (x < before && before != kW) ++moving;
    before = x;
  }
  EXPECT_EQ(before, 384);
  EXPECT_GT(moving, 5);
}

TEST_F(MenuE2e, TheInStoryMenuOffersTheSecretWayOnlyWithItsFlag) {
  for (bool flag : {false, true}) {
    Pack(std::string(flag ? "%SetFlag(5);" : "") + "%SetMenu(5);%SetMode(2);\n%Game_END(1);\n");
    RunGame(6);
    const FramePicture f = Frame(6);
    EXPECT_TRUE(Near(f.At(512, 560), Over({90, 120, 220})));
    EXPECT_EQ(Near(f.At(512, 610), Over({220, 90, 160})), flag);
  }
}

TEST_F(MenuE2e, TheSlotListShowsNumbersAndDashesForEmptySlots) {
  Pack("%SetMenu(6);%SetMode(4);\n%Game_END(1);\n");
  RunGame(8);
  const FramePicture f = Frame(8);
  for (int k = 0; k < 4; ++k) {
    const int y = 100 + 50 * k, d = k + 1;
    const Rgb digit = {uint8_t(20 + 20 * d), 200, uint8_t(235 - 20 * d)};
    EXPECT_TRUE(Near(f.At(47 + 12, y - 3 + 12), Over(digit))) << "slot " << d;
    // The dashes: light caption pixels on the row's cells.
    const int ink = f.Count(100, y, 100 + 18 * 24, y + 32, [](const uint8_t* p) { return p[0] > 200 && p[1] > 200; });
    EXPECT_GT(ink, 18 * 4) << "slot " << d;
    EXPECT_EQ(f.Count(100, y + 36, 540, y + 46, [](const uint8_t* p) { return p[0] > 200 && p[1] > 200; }), 0);
  }
}

// The title menu under the pointer: start lights (its lit look has a white rim) with the
// hover sound and its hover animation; a move within it plays nothing; load lights with
// the sound again.
TEST_F(MenuE2e, AHoverLightsTheButtonAndPlaysItsSoundOnce) {
  WriteHoverSound();
  Pack("%SetMenu(4);%SetMode(2);\n%Game_END(1);\n");
  RunGame(40, "10 move 512 420\n20 move 540 430\n30 move 512 470\n", {"--audio", input_ / "heard.wav"});
  const Rgb white = {255, 255, 255};
  auto lit = [&](int turn, int k) { return Near(Frame(turn).At(433, 400 + 50 * k + 1), Over(white)); };
  EXPECT_FALSE(lit(8, 0));
  EXPECT_TRUE(lit(12, 0));
  EXPECT_FALSE(lit(12, 1));
  EXPECT_TRUE(lit(25, 0));
  EXPECT_FALSE(lit(33, 0));
  EXPECT_TRUE(lit(33, 1));
  // The hover animation beside start: its dark cell at (600, 404).
  EXPECT_FALSE(Near(Frame(8).At(601, 405), Over({20, 20, 40})));
  EXPECT_TRUE(Near(Frame(12).At(601, 405), Over({20, 20, 40})));

  ExpectHoverSoundsAtTurns10And30Only();
}

// A click on start runs its system script, which takes the menu down and enters the story:
// the story's background where the button was, its unlock entry read back from
// data/Flag.odn, and the game's end. Left alone, the menu waits.
TEST_F(MenuE2e, ClickingStartEntersTheStory) {
  WriteTextFile(src_ / "scripts/system/0005.txt", "%ResetMenu();%SetMode(0);%LoadAdvScript(0);");
  Pack("%SetOmake(0,1);%SetWait(600,0);%Game_END(1);\n", "%SetMenu(4);%SetMode(2);");
  ProgramResult r = RunGame(60);
  EXPECT_EQ(r.out.find("game ended"), std::string::npos) << r.out;
  const uint8_t untouched = UnlockGroup0();
  EXPECT_TRUE(Near(Frame(60).At(512, 420), Over(kButtons[0])));

  r = RunGame(80, "10 move 512 420\n11 click 512 420\n");
  EXPECT_NE(r.out.find("game ended"), std::string::npos) << r.out;
  EXPECT_EQ(UnlockGroup0() ^ untouched, 0x02);
  EXPECT_TRUE(Near(Frame(20).At(512, 420), kBackground));
  EXPECT_TRUE(Near(Frame(20).At(512, 470), kBackground));
}

// The in-story menu's branch follows flag 5: a click on the secret way takes it only
// while the flag is set; without it the click hits nothing and "go on" is taken. The
// branches are read back as unlock entries 1 and 2 from data/Flag.odn.
TEST_F(MenuE2e, TheInStoryMenusBranchFollowsTheFlag) {
  WriteTextFile(src_ / "scripts/story/0010.txt", "%ResetMenu();%SetMode(0);%SetOmake(0,1);%Game_END(1);");
  WriteTextFile(src_ / "scripts/story/0011.txt", "%ResetMenu();%SetMode(0);%SetOmake(0,2);%Game_END(1);");
  for (bool flag : {false, true}) {
    SCOPED_TRACE(flag ? "flag set" : "flag clear");
    Pack(std::string(flag ? "%SetFlag(5);" : "") + "%SetMenu(5);%SetMode(2);\n");
    RunGame(5);
    const uint8_t untouched = UnlockGroup0();
    const ProgramResult r = RunGame(60, "10 move 512 610\n11 click 512 610\n30 move 512 560\n31 click 512 560\n");
    EXPECT_NE(r.out.find("game ended"), std::string::npos) << r.out;
    EXPECT_EQ(UnlockGroup0() ^ untouched, flag ? 0x04 : 0x02);
  }
}

// The slot list of definition 6 under the pointer: the row of a slot with a save file
// takes the hover (its sound is heard); the row of an empty slot is no row.
TEST_F(MenuE2e, OnlyASavedSlotsRowTakesTheHover) {
  WriteHoverSound();
  Pack("%SetMenu(6);%SetMode(4);\n%Game_END(1);\n");
  fs::create_directories(game_ / "data");
  std::ofstream(game_ / "data/save01.odn", std::ios::binary) << std::string(160830, '\0');
  RunGame(40, "10 move 150 160\n20 move 150 110\n30 move 150 160\n", {"--audio", input_ / "heard.wav"});
  ExpectHoverSoundsAtTurns10And30Only();
}
