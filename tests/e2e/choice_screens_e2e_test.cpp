// Choices and the telop in packed fixture games run through the headless runner: the
// text choice's rows, the timed marker, the sliding buttons, the countdown, the custom
// window and the caption, checked in the frames with the blend arithmetic and read back
// as unlock entries from data\Flag.odn.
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
#include "scene/transition.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
namespace fs = std::filesystem;
using Rgb = std::array<uint8_t, 3>;

const std::string kDemoSources = std::string(VNRT_SOURCE_DIR) + "/demo";
constexpr int kW = 1024, kH = 768;
constexpr Rgb kBackground = {90, 110, 70};

// A piece of colour `c` and alpha `a` blended over `below` at `level`, as the masked blend does.
Rgb Over(const Rgb& below, const Rgb& c, int a, int level = 255) {
  Rgb out;
  for (int i = 0; i < 3; ++i) out[size_t(i)] = BlendStep(below[size_t(i)], BlendStep(below[size_t(i)], c[size_t(i)], a), level);
  return out;
}
bool Is(const uint8_t* p, const Rgb& c) { return p[0] == c[0] && p[1] == c[1] && p[2] == c[2]; }
bool Near(const uint8_t* p, const Rgb& c) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(p[i]) - int(c[size_t(i)])) > 3) return false;
  return true;
}
// What a frame's background layer leaves at (x, y): the picture blended at 255 over the
// last frame (a rest of what was drawn there stays).
Rgb Below(const FramePicture& last, int x, int y) {
  const uint8_t* p = last.At(x, y);
  return {BlendStep(p[0], kBackground[0], 255), BlendStep(p[1], kBackground[1], 255),
          BlendStep(p[2], kBackground[2], 255)};
}

// The pixels of row y that show about colour c: the first column and how many (-1, 0 if none).
std::pair<int, int> ColourRun(const FramePicture& f, int y, const Rgb& c) {
  int first = -1, count = 0;
  for (int x = 0; x < f.w; ++x) {
    if (!Near(f.At(x, y), c)) continue;
    if (first < 0) first = x;
    ++count;
  }
  return {first, count};
}

// Unlock entry e of bank 0 in a flag file: eight entries a byte, three banks a group, each
// group's bytes keyed alike; bank 2 stays empty here, so its byte is the key.

class ChoiceScreens : public ::testing::Test {
 protected:
  // Packs a 1024 x 768 game: a plain background, the demo's window pictures, parts sheet,
  // caption and choice-window sheet and its two definitions, and the given story.
  void Pack(const std::string& story) {
    WriteTextFile(src_ / "system.txt", "title = Choices\nresolution = 1024x768\n");
    fs::create_directories(src_ / "pictures/data00");
    fs::create_directories(src_ / "pictures/data01");
    std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = kBackground[i % 3];
    ASSERT_TRUE(WritePngRgb(src_ / "pictures/data00/0.png", kW, kH, rgb.data()));
    for (const char* p : {"0040.png", "0041.png", "0042.png", "0043.png", "0044.png"})
      fs::copy_file(kDemoSources + "/pictures/data01/" + p, src_ / "pictures/data01" + "/" + p);
    fs::copy(kDemoSources + "/sounds", src_ / "sounds", fs::copy_options::recursive);
    fs::create_directories(src_ / "definitions");
    for (const char* d : {"0000.txt", "0003.txt"})
      fs::copy_file(kDemoSources + "/definitions/" + d, src_ / "definitions" + "/" + d);
    WriteTextFile(src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);");
    WriteTextFile(src_ / "scripts/story/0000.txt", "%SetMode(0);%SetBackGround(0,0);%SetBuffer(41);\n" + story);
    PackFixture(src_.path(), game_.path());
  }
  // Runs the game for `turns` turns, a frame every turn.
  void RunGame(int turns, const std::string& input = "") {
    WriteTextFile(src_ / "input.txt", input);
    auto r = RunProgram({VNRT_RUN_PATH, "--turns", std::to_string(turns), "--input", src_ / "input.txt", "--frames",
                         frames_.path(), "--every", "1", game_.path()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
    out_ = r.out;
  }
  FramePicture Frame(int turn) const { return ReadTurnFrame(frames_.path(), turn); }
  std::vector<uint8_t> Flags() const {
    std::ifstream f(game_ / "data/Flag.odn", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  TempDir src_, game_, frames_;
  std::string out_;
};

// The parts sheet's button body (the tool's colours) over the background, about.
const Rgb kButtonBody = Over(kBackground, {30, 50, 110}, 220);

TEST_F(ChoiceScreens, ATimedTextChoiceShowsItsRowsAndMarkerAndThenACountdownLeftAloneTakesTheLastButton) {
  // Limit 4880 ms: digit 10. The rows are runs of full-width squares: 4, 6 and 2 cells.
  Pack(
      "%SetWindowColor(20,30,80,200);%SetWindowEx(40,0,0);\n"
      "%SetSelect++(0,0,0,4880,\"■■■■\",\"■■■■■■\",\"■■\");\n"
      "# %SetOmake(0,1); %SkipScript(5);\n# %SetOmake(0,2); %SkipScript(3);\n# %SetOmake(0,3); %SkipScript(1);\n"
      "# %SetOmake(0,4);\n"
      "%SetSelectTM(2,1,0,0,0,0,0,\"A\",\"B\",\"C\");\n"
      "# %SetOmake(0,5); %SkipScript(5);\n# %SetOmake(0,6); %SkipScript(3);\n# %SetOmake(0,7); %SkipScript(1);\n"
      "# %SetOmake(0,8);\n"
      "%Game_END(1);\n");
  RunGame(600);
  EXPECT_NE(out_.find("game ended"), std::string::npos) << out_;

  // The marker: its first frame at x 128, then 128 + 33 ms a turn / 10; its square of
  // frame (elapsed / 100) % 4 at x + 4 .. x + 19.
  int start = 0;
  for (int t = 1; t < 200 && start == 0; ++t)
    if (ColourRun(Frame(t), 366, Over(kBackground, {255, 200, 60}, 255)).second > 0) start = t;
  ASSERT_GT(start, 0);
  for (int k = 0; k < 140; k += 7) {
    const int elapsed = 33 * k;
    const Rgb c = Over(kBackground, {255, uint8_t(200 - 15 * ((elapsed / 100) % 4)), 60}, 255);
    const auto run = ColourRun(Frame(start + k), 366, c);
    EXPECT_EQ(run.first, 128 + elapsed / 10 + 4) << k;
    EXPECT_EQ(run.second, 16) << k;
  }

  // The rows from x 128 (no page was shown: the text has the glyph colour's black): three
  // lines of 4, 6 and 2 cells.
  const FramePicture rows = Frame(start + 10);
  auto bright = [](const uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; };
  std::vector<std::pair<int, int>> lines;  // the bright columns' extent of each lit band of rows
  for (int y = 580; y < 756; ++y) {
    bool ink = false;
    for (int x = 40; x < 980 && !ink; ++x) ink = bright(rows.At(x, y));
    if (!ink) continue;
    if (lines.empty() || y > lines.back().second) lines.push_back({y, y});
    lines.back().second = y + 1;
  }
  ASSERT_EQ(lines.size(), 3u);
  const int pitch = lines[1].first - lines[0].first;
  EXPECT_GT(pitch, 20);
  EXPECT_EQ(lines[2].first - lines[1].first, pitch);
  const int cells[3] = {4, 6, 2};
  for (int l = 0; l < 3; ++l) {
    int lo = kW, hi = -1;
    for (int y = lines[size_t(l)].first; y < lines[size_t(l)].second; ++y)
      for (int x = 40; x < 980; ++x)
        if (bright(rows.At(x, y))) lo = std::min(lo, x), hi = std::max(hi, x);
    EXPECT_GE(lo, 127) << l;
    EXPECT_LE(lo, 132) << l;
    // Each cell 24 pixels: the row ends inside its last cell.
    EXPECT_GT(hi, 128 + 24 * (cells[l] - 1)) << l;
    EXPECT_LT(hi, 128 + 24 * cells[l] + 2) << l;
  }

  // Left alone: the branches behind the text choice's last option and the last button.
  const auto flags = Flags();
  for (int e = 1; e <= 8; ++e) EXPECT_EQ(UnlockedInFlagFile(flags, e), e == 4 || e == 8) << e;
}

TEST_F(ChoiceScreens, SlidingButtonsGrowAndSettleTurnByTurn) {
  Pack("%SetSelectEx(2,0,0,0,0,0,\"A\",\"B\");\n");
  RunGame(60);
  // Row 5 of each button: its body from x, `width` pixels (the last two of 664 are the rim).
  struct Step {
    int x0, w0, x1, w1;  // -1: not drawn
  };
  const Step steps[] = {{0, 96, -1, 0},     {0, 192, 0, 72},     {0, 288, 0, 168},    {0, 384, 0, 264},
                        {0, 480, 0, 360},   {0, 576, 0, 456},    {40, 662, 0, 552},   {80, 662, 40, 662},
                        {186, 662, 80, 662}, {186, 662, 186, 662}, {186, 662, 186, 662}};
  int start = 0;
  for (int t = 1; t < 40 && start == 0; ++t)
    if (ColourRun(Frame(t), 233 + 5, kButtonBody).second > 0) start = t;
  ASSERT_GT(start, 0);
  for (size_t k = 0; k < std::size(steps); ++k) {
    const FramePicture f = Frame(start + int(k));
    const auto b0 = ColourRun(f, 233 + 5, kButtonBody), b1 = ColourRun(f, 340 + 5, kButtonBody);
    EXPECT_EQ(b0.first, steps[k].x0) << k;
    EXPECT_EQ(b0.second, steps[k].w0) << k;
    EXPECT_EQ(b1.first, steps[k].x1) << k;
    EXPECT_EQ(b1.second, steps[k].w1) << k;
  }
  // Settled: at x 186, y 233 and 340, with the rim's top rows and last columns.
  const FramePicture prev = Frame(59), last = Frame(60);
  for (int y : {233, 340}) {
    EXPECT_TRUE(Is(last.At(186, y), Over(Below(prev, 186, y), {200, 210, 250}, 240))) << y;
    EXPECT_TRUE(Is(last.At(849, y + 10), Over(Below(prev, 849, y + 10), {200, 210, 250}, 240))) << y;
    EXPECT_TRUE(Is(last.At(190, y + 10), Over(Below(prev, 190, y + 10), {30, 50, 110}, 220))) << y;
    EXPECT_TRUE(Is(last.At(185, y + 10), Below(prev, 185, y + 10))) << y;
    EXPECT_TRUE(Is(last.At(850, y + 10), Below(prev, 850, y + 10))) << y;
  }
}

TEST_F(ChoiceScreens, TheCustomWindowLightsTheHoveredWindowAndAClickTakesItsBranch) {
  // Entry 5 set: window 1 takes its already-read look.
  Pack(
      "%SetOmake(0,5);\n"
      "%SetSelectCst(3,44,0,1,5,0,0,0,\"一\",\"二\",\"三\",\"四\");\n"
      "# %SetOmake(0,1); %SkipScript(5);\n# %SetOmake(0,2); %SkipScript(3);\n# %SetOmake(0,3); "
      "%SkipScript(1);\n# %SetOmake(0,4);\n"
      "%SetWait(300,0);\n%Game_END(1);\n");
  // The runner's click takes the place the pointer had at the turn's start: a move first.
  RunGame(200, "20 move 500 420\n40 move 10 10\n58 move 500 420\n60 click 500 420\n");
  const Rgb plain = {40, 80, 160}, hover = {230, 160, 40}, read = {90, 90, 100}, rim = {240, 240, 250};
  auto look = [&](int t, int x, int y, const Rgb& c, int a) { return Over(Below(Frame(t - 1), x, y), c, a); };
  // Before the pointer comes: window 1 read, the others plain; rims at the edges.
  const FramePicture before = Frame(15), lit = Frame(25), after = Frame(45);
  EXPECT_TRUE(Is(before.At(340, 330), look(15, 340, 330, read, 230)));
  EXPECT_TRUE(Is(before.At(340, 420), look(15, 340, 420, plain, 230)));
  EXPECT_TRUE(Is(before.At(340, 510), look(15, 340, 510, plain, 230)));
  EXPECT_TRUE(Is(before.At(332, 392), look(15, 332, 392, rim, 255)));
  EXPECT_TRUE(Is(before.At(691, 453), look(15, 691, 453, rim, 255)));
  EXPECT_TRUE(Is(before.At(331, 420), Below(Frame(14), 331, 420)));
  // The pointer on window 2: its hover look blended over the plain one; away from every
  // area it goes again.
  EXPECT_TRUE(Is(lit.At(340, 420), Over(look(25, 340, 420, plain, 230), hover, 230)));
  EXPECT_EQ(ColourRun(lit, 395, Over(look(25, 340, 395, plain, 230), hover, 230)), std::make_pair(336, 352));
  EXPECT_TRUE(Is(lit.At(340, 510), look(25, 340, 510, plain, 230)));
  EXPECT_TRUE(Is(after.At(340, 420), look(45, 340, 420, plain, 230)));
  // The click on window 2: its branch, and the window gone.
  EXPECT_NE(out_.find("game ended"), std::string::npos) << out_;
  const auto flags = Flags();
  for (int e = 1; e <= 4; ++e) EXPECT_EQ(UnlockedInFlagFile(flags, e), e == 2) << e;
  EXPECT_TRUE(Near(Frame(61).At(340, 420), kBackground));
}

TEST_F(ChoiceScreens, TheTelopCaptionFadesToItsLevelAndTheLineTypesInAtItsRate) {
  // Speed 2 (rate 2800) to level 220; reveal 1: 30 ms a cell, ten cells 24 pixels apart.
  Pack(
      "%SetTelopMode(43,220,2);\n"
      "%SetTelopMessage(255,255,255,200,420,24,32,1,1,\"■■■■■■■■■■\");\n"
      "%SetWait(2000,0);\n%Game_END(1);\n");
  RunGame(150);
  const Rgb caption = {10, 10, 30};
  auto level_of = [&](int t) {
    const Rgb below = Below(Frame(t - 1), 60, 320);
    const FramePicture f = Frame(t);
    for (int level = 1; level <= 255; ++level)
      if (Is(f.At(60, 320), Over(below, caption, 220, level))) return level;
    return Is(f.At(60, 320), below) ? 0 : -1;
  };
  // Several levels can give one pixel: a level is checked by its own blend.
  auto at_level = [&](int t, int level) {
    return Is(Frame(t).At(60, 320), Over(Below(Frame(t - 1), 60, 320), caption, 220, level));
  };
  // The fade: from the turn s it started, level trunc(33 ms x turns x 0.28) until it passes 220.
  int s = 0;
  for (int t = 2; t < 40 && s == 0; ++t)
    if (level_of(t) > 0) s = t - 1;
  ASSERT_GT(s, 0);
  int fade_end = 0;
  for (int k = 1; k < 40; ++k) {
    const int level = LevelAt(33 * k, 2800);
    if (level > 220) {
      fade_end = s + k;
      break;
    }
    EXPECT_TRUE(at_level(s + k, level)) << k;
  }
  ASSERT_GT(fade_end, s);
  EXPECT_TRUE(at_level(fade_end, 220));
  EXPECT_TRUE(at_level(fade_end + 20, 220));

  // The line: cells lit at their places; from the turn r its reveal started, cells =
  // trunc(33 ms x turns / 30), at most ten.
  auto cells_of = [&](const FramePicture& f) {
    int n = 0;
    for (int c = 0; c < 12; ++c) {
      bool lit = false;
      for (int y = 380; y < 440 && !lit; ++y) lit = f.At(199 + 24 * c + 12, y)[0] > 200;
      if (!lit) break;
      ++n;
    }
    return n;
  };
  int r = 0;
  for (int t = fade_end; t < fade_end + 10 && r == 0; ++t)
    if (cells_of(Frame(t)) > 0) r = t - 1;
  ASSERT_GT(r, 0);
  int partial = 0;
  for (int k = 1; k < 14; ++k) {
    const int expected = std::min(33 * k / 30, 10);
    EXPECT_EQ(cells_of(Frame(r + k)), expected) << k;
    partial += expected > 0 && expected < 10;
  }
  EXPECT_GT(partial, 5);
}

}  // namespace
