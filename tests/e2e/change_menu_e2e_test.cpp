// The change menu of a packed game through the headless runner: its button fades in and
// out with the pointer by the masked blend, and a toggle click flips the button's unlock
// entry (read back from data\Flag.odn) and the background to its variant.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/blend.h"
#include "core/cpu.h"
#include "platform/png_io.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
namespace fs = std::filesystem;
using Rgb = std::array<uint8_t, 3>;

constexpr Rgb kDay = {40, 120, 200}, kEvening = {200, 80, 30};
constexpr Rgb kClearLook = {250, 250, 0}, kSetLook = {0, 200, 120};

// w x h RGBA of one colour, opaque inside [x0, x1) x [y0, y1) only.
std::vector<uint8_t> Rect(int w, int h, Rgb colour, int x0, int y0, int x1, int y1,
                          std::vector<uint8_t> p = {}) {
  if (p.empty()) p.assign(size_t(w) * h * 4, 0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      uint8_t* q = &p[(size_t(y) * w + x) * 4];
      q[0] = colour[0], q[1] = colour[1], q[2] = colour[2], q[3] = 255;
    }
  return p;
}

Rgb Over(Rgb under, Rgb colour, int alpha) {
  uint8_t dst[24], src[24], mask[24];
  for (int i = 0; i < 24; ++i) dst[i] = under[i % 3], src[i] = colour[i % 3], mask[i] = 255;
  BlendSpanMaskedReference(dst, src, mask, 24, alpha);
  return {dst[0], dst[1], dst[2]};
}

// The background blended at 255 over the pixel of the frame before (not an exact copy).
Rgb Under(Rgb before, Rgb background) {
  uint8_t dst[24], src[24];
  for (int i = 0; i < 24; ++i) dst[i] = before[i % 3], src[i] = background[i % 3];
  BlendSpanReference(dst, src, 24, 255);
  return {dst[0], dst[1], dst[2]};
}

Rgb At(const FramePicture& f, int x, int y) {
  const uint8_t* p = f.At(x, y);
  return {p[0], p[1], p[2]};
}

bool Near(Rgb a, Rgb b) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(a[i]) - int(b[i])) > 2) return false;
  return true;
}

// The button on the screen and a point of the area beside it (background only).
constexpr int kButtonX = 920, kButtonY = 720, kBesideX = 885, kBesideY = 695;

class ChangeMenuE2e : public ::testing::Test {
 protected:
  void SetUp() override { ProbeCpu(); }
  void Picture(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    fs::create_directories((src_ / path).substr(0, (src_ / path).rfind('/')));
    ASSERT_TRUE(WritePngRgba(src_ / path, w, h, rgba.data()));
  }
  void Run(const std::string& input, int turns,
           const std::string& definition = "%SetMenuState(5);%SetMenuButton(896,704,64,32,0,0,0);\n",
           const std::string& setup = "%SelectExcMode(880,690,144,78,1,1,8,1,50,0);\n") {
    WriteTextFile(src_ / "system.txt", "title = 着替え\nresolution = 1024x768\n");
    Picture("pictures/data00/0.png", 1024, 768, Rect(1024, 768, kDay, 0, 0, 1024, 768));
    Picture("pictures/data00/1.png", 1024, 768, Rect(1024, 768, kEvening, 0, 0, 1024, 768));
    // The button sheet: the clear look at (0, 0), the set look below it.
    Picture("pictures/data01/0005.png", 1024, 768,
            Rect(1024, 768, kSetLook, 0, 32, 64, 64, Rect(1024, 768, kClearLook, 0, 0, 64, 32)));
    fs::create_directories(src_ / "definitions");
    WriteTextFile(src_ / "definitions/0001.txt",
                  "The buttons; background group 3 by the first one's flag.\n" + definition +
                  "%SetChBackGround(0,0,0,0,0,0,3);%SetChBackGround(1,1,0,0,0,1,3);\n$");
    fs::create_directories(src_ / "scripts/system");
    fs::create_directories(src_ / "scripts/story");
    WriteTextFile(src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);\n");
    WriteTextFile(src_ / "scripts/story/0000.txt",
                  "%SetMode(0);\n" + setup + "%SetCnBackGround(3,0);\n"
                  "%SetChMenu();\n%SetMessage(255,255,255,\"AB\");\n%MoveAll(1,0);\n%SetWait(100000,0);\n");
    PackFixture(src_.path(), game_.path());
    WriteTextFile(in_ / "input.txt", input);
    auto r = RunProgram({VNRT_RUN_PATH, "--turns", std::to_string(turns), "--input", in_ / "input.txt", "--frames",
                         frames_.path(), "--every", "1", game_.path()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
    for (int t = 1; t <= turns; ++t) frames.push_back(ReadTurnFrame(frames_.path(), t));
    std::ifstream f(game_ / "data/Flag.odn", std::ios::binary);
    flag_file.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  const FramePicture& Frame(int t) const { return frames.at(size_t(t - 1)); }
  // What turn t composes under the button: the background over the turn before's pixel.
  Rgb UnderButton(int t, Rgb background) const { return Under(At(Frame(t - 1), kButtonX, kButtonY), background); }
  // The first turn from `from` on whose button pixel is not `look`.
  int FirstTurnNot(int from, const std::function<Rgb(const FramePicture&)>& look) const {
    for (int t = from; t <= int(frames.size()); ++t)
      if (At(Frame(t), kButtonX, kButtonY) != look(Frame(t))) return t;
    return 0;
  }

  TempDir src_, game_, in_, frames_;
  std::vector<FramePicture> frames;
  std::vector<uint8_t> flag_file;
};

TEST_F(ChangeMenuE2e, TheButtonFadesWithThePointerAndAToggleClickSwitchesTheBackground) {
  Run("40 move 920 720\n60 click 920 720\n70 move 10 10\n", 90);
  ASSERT_EQ(frames.size(), 90u);
  auto beside = [](const FramePicture& f) { return At(f, kBesideX, kBesideY); };
  EXPECT_TRUE(Near(beside(Frame(39)), kDay));
  EXPECT_EQ(At(Frame(39), kButtonX, kButtonY), beside(Frame(39)));  // hidden until the pointer comes
  const int in = FirstTurnNot(40, beside);
  ASSERT_GE(in, 40);
  ASSERT_LE(in, 42);
  const int up[] = {25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 255, 255};
  for (int k = 0; k < 12; ++k)
    ASSERT_EQ(At(Frame(in + k), kButtonX, kButtonY), Over(UnderButton(in + k, kDay), kClearLook, up[k])) << k;
  // The click: the set look at full level over the evening background.
  const FramePicture& after = Frame(66);
  EXPECT_TRUE(Near(beside(after), kEvening));
  EXPECT_TRUE(Near(At(after, 500, 300), kEvening));
  EXPECT_EQ(At(after, kButtonX, kButtonY), Over(UnderButton(66, kEvening), kSetLook, 255));
  // Leaving: 230, 205, ... 5, 0.
  int out = 70;
  while (out < 90 && At(Frame(out), kButtonX, kButtonY) == Over(UnderButton(out, kEvening), kSetLook, 255)) ++out;
  ASSERT_LE(out, 72);
  const int down[] = {230, 205, 180, 155, 130, 105, 80, 55, 30, 5, 0, 0};
  for (int k = 0; k < 12; ++k) {
    const Rgb under = UnderButton(out + k, kEvening);
    ASSERT_EQ(At(Frame(out + k), kButtonX, kButtonY), down[k] == 0 ? under : Over(under, kSetLook, down[k])) << k;
  }
  // Bank 1 entry 8 (unlock group 1) is set; group 2 of the bank shows the file's mask.
  ASSERT_EQ(flag_file.size(), 65920u);
  const uint8_t group2 = flag_file[65536 + 2 * 3 + 1];
  EXPECT_EQ(flag_file[65536 + 1 * 3 + 1], uint8_t(uint8_t(group2 - 1) ^ 1));
}

TEST_F(ChangeMenuE2e, ARadioClickLeavesOnlyItsFlagSetAndKeepsTheBackground) {
  // Button 0 (its flag set by the click) and button 1 to its left, which the click picks.
  Run("40 move 920 720\n55 move 850 720\n60 click 850 720\n", 70, "%SetMenuState(5);%SetButtonType();%SetMenuButton(896,704,64,32,0,0,0);"
      "%SetMenuButton(820,704,64,32,0,0,1);\n", "%SelectExcMode(800,690,224,78,2,1,8,1,50,0);\n");
  ASSERT_EQ(frames.size(), 70u);
  const FramePicture& f = Frame(68);
  EXPECT_TRUE(Near(At(f, 500, 300), kDay));  // the background stays
  EXPECT_EQ(At(f, kButtonX, kButtonY), Over(UnderButton(68, kDay), kClearLook, 255));
  EXPECT_EQ(At(f, 850, kButtonY), Over(Under(At(Frame(67), 850, kButtonY), kDay), kSetLook, 255));
  // Bank 1: entry 9 alone of the run.
  ASSERT_EQ(flag_file.size(), 65920u);
  const uint8_t group2 = flag_file[65536 + 2 * 3 + 1];
  EXPECT_EQ(flag_file[65536 + 1 * 3 + 1], uint8_t(uint8_t(group2 - 1) ^ 2));
}

}  // namespace
