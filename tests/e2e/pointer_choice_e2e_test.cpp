// The pointer picks choices in packed fixture games at 640, 800 and 1024 run through the
// headless runner: branches read back as unlock entries from data\Flag.odn, the lit row
// checked in the frames, the buttons leaving before their branch, a wait of two clicks.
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
constexpr Rgb kBackground = {90, 110, 70};
constexpr Rgb kRowColour = {250, 40, 30};

bool Near(const uint8_t* p, const Rgb& c) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(p[i]) - int(c[size_t(i)])) > 3) return false;
  return true;
}
// The rows of column x that show about colour c: the first and how many.
std::pair<int, int> ColumnRun(const FramePicture& f, int x, const Rgb& c) {
  int first = -1, count = 0;
  for (int y = 0; y < f.h; ++y) {
    if (!Near(f.At(x, y), c)) continue;
    if (first < 0) first = y;
    ++count;
  }
  return {first, count};
}


// Four answers, each behind its "#", unlocking entries 1 to 4.
const std::string kFourBranches =
    "# %SetOmake(0,1); %SkipScript(5);\n# %SetOmake(0,2); %SkipScript(3);\n# %SetOmake(0,3); %SkipScript(1);\n"
    "# %SetOmake(0,4);\n%Game_END(1);\n";

class PointerChoices : public ::testing::Test {
 protected:
  // A game of w x h: a plain background, a parts sheet whose only opaque pieces are the
  // row highlights where the choice rows read them (at 1024 the demo's sheet), the demo's
  // sounds and the story.
  void Pack(int w, int h, const std::string& story) {
    for (const fs::path& dir : {fs::path(src_.path()), fs::path(game_.path())})
      for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    WriteTextFile(src_ / "system.txt", "title = Pointer choices\nresolution = " + std::to_string(w) + "x" +
                                           std::to_string(h) + "\n");
    fs::create_directories(src_ / "pictures/data00");
    fs::create_directories(src_ / "pictures/data01");
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = kBackground[i % 3];
    ASSERT_TRUE(WritePngRgb(src_ / "pictures/data00/0.png", w, h, rgb.data()));
    if (w == 1024) {
      fs::copy_file(kDemoSources + "/pictures/data01/0041.png", src_ / "pictures/data01/0041.png");
    } else {
      std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
      const int top = w == 640 ? 320 : 0, rows = w == 640 ? 24 : 32;
      for (int y = top; y < top + rows; ++y)
        for (int x = 0; x < w; ++x) {
          uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
          p[0] = kRowColour[0], p[1] = kRowColour[1], p[2] = kRowColour[2], p[3] = 255;
        }
      ASSERT_TRUE(WritePngRgba(src_ / "pictures/data01/0041.png", w, h, rgba.data()));
    }
    fs::copy(kDemoSources + "/sounds", src_ / "sounds", fs::copy_options::recursive);
    fs::create_directories(src_ / "definitions");
    fs::copy_file(kDemoSources + "/definitions/0000.txt", src_ / "definitions/0000.txt");
    WriteTextFile(src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);");
    WriteTextFile(src_ / "scripts/story/0000.txt", "%SetMode(0);%SetBackGround(0,0);%SetBuffer(41);\n" + story);
    PackFixture(src_.path(), game_.path());
  }
  // Runs a fresh copy of the packed game; the unlock entries 1 to 4 afterwards.
  std::vector<bool> Run(int turns, const std::string& input, bool frames = false) {
    TempDir copy, in;
    fs::copy(game_.path(), copy.path(), fs::copy_options::recursive);
    WriteTextFile(in / "input.txt", input);
    std::vector<std::string> argv{VNRT_RUN_PATH, "--turns", std::to_string(turns), "--input", in / "input.txt"};
    if (frames) argv.insert(argv.end(), {"--frames", frames_.path(), "--every", "1"});
    argv.push_back(copy.path());
    auto r = RunProgram(argv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
    out_ = r.out;
    std::ifstream f(copy / "data/Flag.odn", std::ios::binary);
    const std::vector<uint8_t> flags{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    std::vector<bool> got;
    for (int e = 1; e <= 4; ++e) got.push_back(UnlockedInFlagFile(flags, e));
    return got;
  }
  static std::vector<bool> Only(int e) {
    std::vector<bool> v(4, false);
    if (e > 0) v[size_t(e - 1)] = true;
    return v;
  }
  bool Ended() const { return out_.find("game ended") != std::string::npos; }

  TempDir src_, game_, frames_;
  std::string out_;
};

// A click on row i takes branch i + 1 at every width.
TEST_F(PointerChoices, AClickOnRowITakesBranchIPlusOne) {
  struct Screen {
    int w, h, first, pitch;
  };
  for (const Screen s : {Screen{640, 480, 400, 24}, Screen{800, 600, 500, 32}, Screen{1024, 768, 500, 32}}) {
    Pack(s.w, s.h, "%SetSelect(\"A\",\"B\",\"C\",\"D\");\n" + kFourBranches);
    for (int i = 0; i < 4; ++i) {
      const std::string y = std::to_string(s.first + s.pitch * i);
      EXPECT_EQ(Run(40, "20 move 300 " + y + "\n25 click 300 " + y + "\n"), Only(i + 1)) << s.w << " row " << i;
      EXPECT_TRUE(Ended()) << s.w << " row " << i;
    }
  }
}

// At 640 the row is lit down to y = 415 + 24i, where a click chooses nothing.
TEST_F(PointerChoices, At640TheRowLightsWhereAClickChoosesNothing) {
  Pack(640, 480, "%SetSelect(\"A\",\"B\",\"C\",\"D\");\n" + kFourBranches);
  const int i = 2;
  const std::string y = std::to_string(415 + 24 * i);
  EXPECT_EQ(Run(40, "20 move 300 " + y + "\n25 click 300 " + y + "\n", true), Only(0));
  EXPECT_FALSE(Ended());
  const Rgb lit = {BlendStep(kBackground[0], kRowColour[0], 255), BlendStep(kBackground[1], kRowColour[1], 255),
                   BlendStep(kBackground[2], kRowColour[2], 255)};
  const auto before = ColumnRun(ReadTurnFrame(frames_.path(), 19), 300, lit);
  EXPECT_EQ(before.second, 0);
  const auto run = ColumnRun(ReadTurnFrame(frames_.path(), 30), 300, lit);
  EXPECT_EQ(run.first, 394 + 24 * i);
  EXPECT_EQ(run.second, 24);
}

// A replayed text choice (SetMode 1 before it) is chosen at its row.
TEST_F(PointerChoices, AReplayedTextChoiceIsChosenAtItsRow) {
  Pack(800, 600, "%SetMode(1);%SetSelect(\"A\",\"B\",\"C\");\n" + kFourBranches);
  EXPECT_EQ(Run(40, "18 move 300 532\n20 click 300 532\n"), Only(2));
}

// Sliding buttons leave before the branch behind the chosen one is taken.
TEST_F(PointerChoices, AClickOnAnAnimatedButtonRunsTheLeavingAnimationThenItsBranch) {
  Pack(1024, 768, "%SetSelectEx(2,0,0,0,0,0,\"A\",\"B\");\n" + kFourBranches);
  // Settled at x 186 on rows 233 and 340 after about a dozen turns.
  // The window passes the pointer's place of the turn before to the click.
  EXPECT_EQ(Run(80, "38 move 400 360\n40 click 400 360\n", true), Only(2));
  EXPECT_TRUE(Ended());
  // The demo sheet's button body over the background.
  const Rgb body = [] {
    const Rgb colour = {30, 50, 110};
    Rgb out;
    for (size_t i = 0; i < 3; ++i)
      out[i] = BlendStep(kBackground[i], BlendStep(kBackground[i], colour[i], 220), 255);
    return out;
  }();
  auto body_starts_at = [&](int turn, int y) {
    const FramePicture f = ReadTurnFrame(frames_.path(), turn);
    for (int x = 0; x < f.w; ++x)
      if (Near(f.At(x, y), body)) return x;
    return -1;
  };
  EXPECT_EQ(body_starts_at(39, 238), 186);
  // The buttons move right, one after the other, until both are gone.
  int moved = 0, gone = 0;
  for (int t = 41; t < 80 && gone == 0; ++t) {
    const int x0 = body_starts_at(t, 238);
    if (x0 > 186) moved = t;
    if (x0 < 0 && body_starts_at(t, 345) < 0) gone = t;
  }
  EXPECT_GT(moved, 40);
  EXPECT_GT(gone, moved);
}

// The single button at 800: lit from the sheet's (76, 0) when hovered, a click lets it fly
// out and the script goes on behind it.
TEST_F(PointerChoices, TheSingleButtonLightsAndFliesOut) {
  Pack(800, 600, "%SetSelectSingle(0,0,\"A\");\n%SetOmake(0,1);%Game_END(1);\n");
  EXPECT_EQ(Run(80, "30 move 300 270\n40 click 300 270\n", true), Only(1));
  EXPECT_TRUE(Ended());
  const Rgb lit = {BlendStep(kBackground[0], kRowColour[0], 255), BlendStep(kBackground[1], kRowColour[1], 255),
                   BlendStep(kBackground[2], kRowColour[2], 255)};
  // The highlight is the button's place with the sheet's top rows (the only opaque ones).
  const auto run = ColumnRun(ReadTurnFrame(frames_.path(), 38), 300, lit);
  EXPECT_EQ(run.first, 246);
  EXPECT_EQ(run.second, 32);
  EXPECT_EQ(ColumnRun(ReadTurnFrame(frames_.path(), 45), 300, lit).second, 0);
}

// SetWait(60000, 2) ends on the second click, not on the first.
TEST_F(PointerChoices, AWaitOfTwoClicksEndsOnTheSecond) {
  Pack(800, 600, "%SetWait(60000,2);\n%SetOmake(0,1);%Game_END(1);\n");
  EXPECT_EQ(Run(40, "20 click 10 10\n"), Only(0));
  EXPECT_FALSE(Ended());
  EXPECT_EQ(Run(60, "20 click 10 10\n40 click 10 10\n"), Only(1));
  EXPECT_TRUE(Ended());
}

}  // namespace
