// The demo's title menu and in-story menu in packed fixture games run through the
// headless runner: the buttons' pieces at their places, the title plate entering from the
// right, and the menu's conditional button following the flag.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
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
  void Pack(const std::string& story) {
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
    WriteTextFile(src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);");
    WriteTextFile(src_ / "scripts/story/0000.txt", "%SetMode(0);%SetBackGround(0,0);\n" + story);
    PackFixture(src_.path(), game_.path());
  }
  void RunGame(int turns) {
    auto r = RunProgram(
        {VNRT_RUN_PATH, "--turns", std::to_string(turns), "--frames", frames_.path(), "--every", "1", game_.path()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
  }
  FramePicture Frame(int turn) const { return ReadTurnFrame(frames_.path(), turn); }

  TempDir src_, game_, frames_;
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
    EXPECT_TRUE(Near(f.At(512, 320), Over({90, 120, 220})));
    EXPECT_EQ(Near(f.At(512, 380), Over({220, 90, 160})), flag);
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
