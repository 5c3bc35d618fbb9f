// The character systems of a packed game run through the headless runner: the pixels of
// each turn against the blend arithmetic over the same frame's background.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/blend.h"
#include "core/cpu.h"
#include "platform/png_io.h"
#include "scene/transition.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
namespace fs = std::filesystem;
using Rgb = std::array<uint8_t, 3>;

constexpr Rgb kBackground = {30, 60, 90};
constexpr Rgb kA = {200, 40, 10}, kB = {20, 90, 240}, kC = {250, 250, 0}, kD = {0, 200, 120};

// w x h RGBA: `colour` inside [x0, x1) x [y0, y1), transparent elsewhere.
std::vector<uint8_t> Rect(int w, int h, Rgb colour, int x0, int y0, int x1, int y1) {
  std::vector<uint8_t> p(size_t(w) * h * 4, 0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      uint8_t* q = &p[(size_t(y) * w + x) * 4];
      q[0] = colour[0], q[1] = colour[1], q[2] = colour[2], q[3] = 255;
    }
  return p;
}

// A colour blended over `under` through a full mask at `alpha` (biased: the character
// layers' blend), by the blends' own per-byte arithmetic.
Rgb Over(Rgb under, Rgb colour, int alpha, bool biased = false) {
  uint8_t dst[24], src[24], mask[24];
  for (int i = 0; i < 24; ++i) dst[i] = under[i % 3], src[i] = colour[i % 3], mask[i] = 255;
  if (biased)
    BlendSpanMaskedBiasedReference(dst, src, mask, 24, alpha);
  else
    BlendSpanMaskedReference(dst, src, mask, 24, alpha);
  return {dst[0], dst[1], dst[2]};
}

// The background picture blended at 255 over the pixel of the frame before.
Rgb Under(Rgb before, Rgb background = kBackground) {
  uint8_t dst[24], src[24];
  for (int i = 0; i < 24; ++i) dst[i] = before[i % 3], src[i] = background[i % 3];
  BlendSpanReference(dst, src, 24, 255);
  return {dst[0], dst[1], dst[2]};
}

Rgb At(const FramePicture& f, int x, int y) {
  const uint8_t* p = f.At(x, y);
  return {p[0], p[1], p[2]};
}

class CharEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { ProbeCpu(); }

  void Picture(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    fs::create_directories((src_ / path).substr(0, (src_ / path).rfind('/')));
    ASSERT_TRUE(WritePngRgba(src_ / path, w, h, rgba.data()));
  }
  // Packs the game with `story` and runs it for `turns`, a frame every turn.
  void Run(int w, int h, const std::string& story, int turns) {
    WriteTextFile(src_ / "system.txt",
                  "title = 人物\nresolution = " + std::to_string(w) + "x" + std::to_string(h) + "\n");
    std::vector<uint8_t> bg = Rect(w, h, kBackground, 0, 0, w, h);
    Picture("pictures/data00/0.png", w, h, bg);
    fs::create_directories(src_ / "scripts/system");
    fs::create_directories(src_ / "scripts/story");
    WriteTextFile(src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);\n");
    WriteTextFile(src_ / "scripts/story/0000.txt", "%SetBackGround(0,0);\n" + story);
    PackFixture(src_.path(), game_.path());
    auto r = RunProgram({VNRT_RUN_PATH, "--turns", std::to_string(turns), "--frames", frames_.path(), "--every", "1",
                         game_.path()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
    for (int t = 1; t <= turns; ++t) frames_.push_back(ReadTurnFrame(frames_dir_(), t));
  }
  std::string frames_dir_() const { return frames_.path(); }
  const FramePicture& Frame(int t) const { return frames_.at(size_t(t - 1)); }
  // What turn t composes under its characters at (x, y).
  Rgb UnderAt(int t, int x, int y, Rgb background = kBackground) const {
    return Under(At(Frame(t - 1), x, y), background);
  }
  // The first turn from `from` on whose pixel (x, y) differs from the background's.
  int FirstChange(int from, int x, int y, int ox, int oy) const {
    for (int t = from; t <= int(frames_.size()); ++t)
      if (At(Frame(t), x, y) != At(Frame(t), ox, oy)) return t;
    return 0;
  }

  TempDir src_, game_;
  struct Frames : TempDir {
    std::vector<FramePicture> list;
    void push_back(FramePicture f) { list.push_back(std::move(f)); }
    const FramePicture& at(size_t i) const { return list.at(i); }
    size_t size() const { return list.size(); }
  } frames_;
};

TEST_F(CharEndToEnd, SlotFadesInByNameAtRate1593) {
  WriteTextFile(src_ / "lists/data01.txt", "花子\n太郎\n");
  // Character pictures have the screen size; the record takes its piece.
  Picture("pictures/data01/0010.png", 640, 480, Rect(640, 480, kA, 0, 0, 64, 64));
  Run(640, 480, "%SetCharactorLst(\"花子\",96,100,0,0,64,64,1,0);\n%SetWait(3000,0);\n", 70);
  const int first = FirstChange(1, 100, 110, 10, 10);
  ASSERT_GT(first, 1);
  // The command's turn composes level 0; turn k after it level trunc(33 k x 0.1593).
  for (int k = 1; first - 1 + k <= 70; ++k) {
    const int32_t level = LevelAt(33 * k, 1593);
    if (level > 255) break;
    const int t = first - 1 + k;
    const FramePicture& f = Frame(t);
    ASSERT_EQ(At(f, 100, 110), Over(UnderAt(t, 100, 110), kA, level)) << k;
    ASSERT_EQ(At(f, 159, 163), Over(UnderAt(t, 159, 163), kA, level)) << k;
    ASSERT_EQ(At(f, 160, 164), UnderAt(t, 160, 164)) << k;
  }
  EXPECT_EQ(LevelAt(33 * 20, 1593), 105);
}

TEST_F(CharEndToEnd, SlidesFromTheLeftAndFromX800) {
  // Left half kA, right half kB.
  std::vector<uint8_t> two = Rect(1024, 768, kA, 0, 0, 32, 64);
  const std::vector<uint8_t> right = Rect(1024, 768, kB, 32, 0, 64, 64);
  for (size_t i = 0; i < two.size(); ++i) two[i] |= right[i];
  Picture("pictures/data01/0001.png", 1024, 768, two);
  Run(1024, 768,
      "%SetCharEffect(200,100,64,64,0,0,0,1,1,0);\n%SetCharEffect(600,300,64,64,0,0,1,1,1,1);\n%SetWait(2000,0);\n",
      40);
  // Mode 0: the right part of the picture grows at x 0 by 16 pixels a turn.
  const int grow = FirstChange(1, 0, 120, 500, 10);
  ASSERT_GT(grow, 1);
  const FramePicture& g2 = Frame(grow + 1);
  EXPECT_EQ(At(g2, 0, 120), Over(UnderAt(grow + 1, 0, 120), kB, 255));
  EXPECT_EQ(At(g2, 31, 120), Over(UnderAt(grow + 1, 31, 120), kB, 255));
  EXPECT_EQ(At(g2, 32, 120), UnderAt(grow + 1, 32, 120));
  // Then it slides right to x 200, where it stands whole.
  const FramePicture& end = Frame(40);
  EXPECT_EQ(At(end, 200, 120), Over(UnderAt(40, 200, 120), kA, 255));
  EXPECT_EQ(At(end, 263, 120), Over(UnderAt(40, 263, 120), kB, 255));
  EXPECT_EQ(At(end, 199, 120), UnderAt(40, 199, 120));
  // Mode 1 starts at x 800: its first turn shows 16 columns left of it.
  const int from_right = FirstChange(1, 799, 320, 500, 10);
  ASSERT_GT(from_right, grow);
  const FramePicture& r1 = Frame(from_right);
  EXPECT_EQ(At(r1, 784, 320), Over(UnderAt(from_right, 784, 320), kA, 255));
  EXPECT_EQ(At(r1, 783, 320), UnderAt(from_right, 783, 320));
  EXPECT_EQ(At(r1, 800, 320), UnderAt(from_right, 800, 320));
}

TEST_F(CharEndToEnd, BodyCrossFadeAtRate1593) {
  Picture("pictures/data01/0011.png", 640, 480, Rect(640, 480, kA, 100, 100, 164, 200));
  Picture("pictures/data01/0012.png", 640, 480, Rect(640, 480, kB, 100, 100, 164, 200));
  Run(640, 480,
      "%SetCharaMode();\n%SetCharactorEx(11,0,100,100,64,100,100,100,0);\n%ShowCharactor(0,0,0,0,0,0);\n"
      "%ChangeCharactorEx(12,0,100,100,64,100,100,100);\n%ShowCharactorChange(0,1,0,0,0,0);\n%SetWait(3000,0);\n",
      110);
  // The old body alone, through the biased blend at level + 1.
  const int shown = FirstChange(1, 120, 150, 10, 10);
  ASSERT_GT(shown, 1);
  auto old_alone = [&](int t) { return Over(UnderAt(t, 120, 150), kA, 256, true); };
  EXPECT_EQ(At(Frame(shown), 120, 150), old_alone(shown));
  // The cross-fade's first step is the first frame with some of the new body.
  int start = 0;
  for (int t = shown; t <= 110 && !start; ++t)
    if (At(Frame(t), 120, 150) != old_alone(t)) start = t - 1;
  ASSERT_GT(start, 0);
  for (int k = 1;; ++k) {
    const int32_t t = LevelAt(33 * k, 1593);
    ASSERT_LE(start + k, 110);
    const FramePicture& f = Frame(start + k);
    const Rgb under = UnderAt(start + k, 120, 150);
    if (t >= 385) {
      EXPECT_EQ(At(f, 120, 150), Over(under, kB, 256, true)) << k;
      break;
    }
    // New body whole from t 255; the old one at 383 - t from t 129.
    const int old_level = t >= 129 ? std::clamp(383 - t, 0, 255) : 255;
    const Rgb old_body = Over(under, kA, old_level > 0 ? old_level + 1 : 0, true);
    ASSERT_EQ(At(f, 120, 150), Over(old_body, kB, std::min(t, 255))) << k;
  }
}

TEST_F(CharEndToEnd, OncePlayedTrackGoesOnAtTheSixthFrame) {
  Picture("pictures/data01/0020.png", 640, 480, Rect(640, 480, kA, 0, 0, 640, 480));
  Picture("pictures/data01/0021.png", 640, 480, Rect(640, 480, kB, 0, 0, 640, 480));
  Picture("pictures/data01/0022.png", 640, 480, Rect(640, 480, kC, 0, 0, 640, 480));
  Picture("pictures/data01/0023.png", 640, 480, Rect(640, 480, kD, 0, 0, 640, 480));
  Picture("pictures/data00/1.png", 640, 480, Rect(640, 480, {0, 0, 0}, 0, 0, 640, 480));
  fs::create_directories(src_ / "definitions");
  WriteTextFile(src_ / "definitions/0003.txt",
                "%Anime_SetFrame(21,0,2,0,0,0,0,64,64);\n%Anime_SetFrame(22,1,2,0,0,0,0,64,64);\n"
                "%Anime_SetFrame(23,2,2,0,0,0,0,64,64);\n$");
  Run(640, 480,
      "%SetCharactor(20,0,0,0,0,64,64,0,0);\n%Anime_Setup(0,3);\n%Anime_Srart(0,0,3);\n%Anime_Wait(0);\n"
      "%SetBackGround(1,0);\n%SetWait(3000,0);\n",
      40);
  // The pictures of the slot by turn: 20 once more, then 21, 21, 22, 22, 23 ...
  int first = 0;
  for (int t = 2; t <= 40 && !first; ++t)
    if (At(Frame(t), 5, 5) == Over(UnderAt(t, 5, 5), kB, 255)) first = t;
  ASSERT_GT(first, 2);
  EXPECT_EQ(At(Frame(first - 1), 5, 5), Over(UnderAt(first - 1, 5, 5), kA, 255));
  const Rgb want[] = {kB, kB, kC, kC, kD, kD, kD};
  for (int i = 0; i < 7; ++i) {
    const Rgb background = i < 5 ? kBackground : Rgb{0, 0, 0};
    EXPECT_EQ(At(Frame(first + i), 5, 5), Over(UnderAt(first + i, 5, 5, background), want[i], 255)) << i;
  }
  // Frame 1 of the track is the turn before `first`; the script goes on after frame 6,
  // so the background changes on the next turn.
  EXPECT_EQ(At(Frame(first + 4), 100, 100), UnderAt(first + 4, 100, 100));
  EXPECT_EQ(At(Frame(first + 5), 100, 100), UnderAt(first + 5, 100, 100, {0, 0, 0}));
  EXPECT_NE(At(Frame(first + 5), 100, 100), At(Frame(first + 4), 100, 100));
}

TEST_F(CharEndToEnd, BaseWithItsFaceAndTheNamePlate) {
  Picture("rle/chara.odn/0.png", 64, 16, Rect(64, 16, kA, 0, 0, 64, 16));
  Picture("rle/chara.odn/1.png", 32, 8, Rect(32, 8, kB, 0, 0, 32, 8));
  Picture("rle/name.odn/0.png", 256, 32, Rect(256, 32, kC, 0, 0, 256, 32));
  Picture("rle/name.odn/1.png", 256, 32, Rect(256, 32, kD, 0, 0, 256, 32));
  Run(640, 480,
      "%SetCharaModeEx();\n%LoadBaseChar(0,0,64,16,\"chara.odn\");\n%LoadFaceChar(1,0,8,4,32,8,\"chara.odn\");\n"
      "%ShowCharaEx(0,100,200,0);\n%SetNameSystem(1,0,0,0,0,\"name.odn\");\n%SetNameWindow(1,0);\n"
      "%SetWait(3000,0);\n",
      30);
  const FramePicture& f = Frame(30);
  // The scene stands still: each pixel is settled at its blend over itself.
  const Rgb bg = At(f, 10, 10);
  EXPECT_EQ(At(Frame(29), 100, 201), At(f, 100, 201));
  // A base of height 16 as 15 rows from y 201, the face 4 rows down and 8 across.
  EXPECT_EQ(At(f, 100, 200), bg);
  EXPECT_EQ(At(f, 100, 201), Over(bg, kA, 255));
  EXPECT_EQ(At(f, 163, 215), Over(bg, kA, 255));
  EXPECT_EQ(At(f, 100, 216), bg);
  EXPECT_EQ(At(f, 108, 205), Over(bg, Over(kA, kB, 255), 255));
  EXPECT_EQ(At(f, 139, 212), Over(bg, Over(kA, kB, 255), 255));
  EXPECT_EQ(At(f, 107, 205), Over(bg, kA, 255));
  // The name picture, 256 x 32 at y 435: 31 rows from 435 (no window: the plate's band
  // level is 0).
  EXPECT_EQ(At(f, 0, 434), bg);
  EXPECT_EQ(At(f, 0, 435), Over(bg, kD, 255));
  EXPECT_EQ(At(f, 255, 465), Over(bg, kD, 255));
  EXPECT_EQ(At(f, 256, 440), bg);
  EXPECT_EQ(At(f, 0, 466), bg);
}

}  // namespace
