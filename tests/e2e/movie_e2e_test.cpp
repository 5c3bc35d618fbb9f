// A picture-sequence movie game run through the headless runner: the looping background
// frame by frame, the movie script that runs on after its passes, the one-shot and
// play-to-end waits, and the random groups, segments and clips of a seeded run, read back
// from the frames and as unlock entries from data\Flag.odn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "platform/random.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
using Bytes = std::vector<uint8_t>;
constexpr int kW = 640, kH = 480;
constexpr int kTurns = 90;

struct Rgb {
  int r, g, b;
};
// Sequence 0: six flat frames; sequences 1 to 3: the clips; picture 0 of Data00.
constexpr Rgb kLoop[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
constexpr Rgb kClips[3] = {{255, 255, 255}, {128, 128, 128}, {255, 128, 0}};
constexpr Rgb kPicture{60, 20, 100};

void WriteFlat(const std::string& path, Rgb c) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  Bytes rgb(size_t(kW) * kH * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = uint8_t(c.r), rgb[i + 1] = uint8_t(c.g), rgb[i + 2] = uint8_t(c.b);
  ASSERT_TRUE(WritePngRgb(path, kW, kH, rgb.data()));
}

const char kStory[] =
    "%LoadJpegMovie(0,\"loop.jpm\");\n"
    "%CreateJpegData();\n"
    "%SetBackGroundFromTempMovie();\n"
    "%SetScriptState(2,0,0);\n"
    "%SetBackGround(0,0);\n"
    "%SetOmake(0,1);\n"
    "%SetBackGroundFromTempMovieEx(1);\n"
    "%SetOmake(0,2);\n"
    "%WaitEndFrame();\n"
    "%SetOmake(0,3);\n"
    "%MovieScript_Randmize(3,1,0);%SetOmake(0,10);%SetOmake(0,11);%SetOmake(0,12);\n"
    "%MovieScript_SelectPlay(2,3);\n"
    "#%SetOmake(0,21);%MovieScript_EndLoop();\n"
    "#%SetOmake(0,22);%MovieScript_EndLoop();\n"
    "#%SetOmake(0,23);%MovieScript_EndLoop();\n"
    "#%MovieScript_EndPlay();\n"
    "%SetOmake(0,4);\n"
    "%SetBackGroundRandMovie(3,1,1,2,3,\"loop.jpm\");\n";

class MovieE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteTextFile(src_ / "system.txt", "title = 連続画像\nresolution = 640x480\n");
    WriteTextFile(src_ / "settings.txt", "movie_repeat = 0\n");
    for (int k = 0; k < 6; ++k) WriteFlat(src_ / ("movies/jpeg/loop.jpm/0/000" + std::to_string(k) + ".png"), kLoop[k]);
    for (int q = 1; q <= 3; ++q) WriteFlat(src_ / ("movies/jpeg/loop.jpm/" + std::to_string(q) + "/0000.png"), kClips[q - 1]);
    WriteFlat(src_ / "pictures/data00/0.png", kPicture);
    WriteTextFile(src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);\n");
    WriteTextFile(src_ / "scripts/story/0000.txt", kStory);
    PackFixture(src_.path(), game_.path());
  }
  // Runs a copy of the game; the unlock entries of bank 0 that the run set.
  std::set<int> Run(int turns, uint32_t seed, const std::string& frames) {
    TempDir copy;
    std::filesystem::copy(game_.path(), copy.path(), std::filesystem::copy_options::recursive |
                                                         std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> argv = {VNRT_RUN_PATH, "--turns", std::to_string(turns), "--seed", std::to_string(seed)};
    if (!frames.empty()) argv.insert(argv.end(), {"--frames", frames, "--every", "1"});
    argv.push_back(copy.path());
    auto r = RunProgram(argv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
    std::ifstream f(copy / "data/Flag.odn", std::ios::binary);
    const Bytes flags{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    if (base_.empty()) base_ = flags;
    std::set<int> entries;
    if (flags.size() != base_.size() || flags.size() < 65536 + 3 * 8) return entries;
    for (int e = 0; e < 64; ++e)
      if ((flags[65536 + size_t(e / 8) * 3] ^ base_[65536 + size_t(e / 8) * 3]) & (1 << (e % 8))) entries.insert(e);
    return entries;
  }
  // The movie frame or picture a turn's frame shows (its middle pixel), -1 when none.
  static int Shown(const FramePicture& f, const Rgb* colours, int n) {
    if (f.w != kW || f.h != kH) return -1;
    const uint8_t* p = f.At(kW / 2, kH / 2);
    for (int i = 0; i < n; ++i)
      if (std::abs(p[0] - colours[i].r) <= 12 && std::abs(p[1] - colours[i].g) <= 12 && std::abs(p[2] - colours[i].b) <= 12)
        return i;
    return -1;
  }

  TempDir src_, game_, frames_;
  Bytes base_;
};

TEST_F(MovieE2e, TheLoopRunsItsPassesThenTheScriptAndTheSeededPicks) {
  constexpr uint32_t kSeed = 4242;
  // The unlock bytes before anything ran (their mask), then the whole run.
  Run(1, kSeed, "");
  const std::set<int> entries = Run(kTurns, kSeed, frames_.path());

  // The project's generator gives the picks in the order the statements and frames draw.
  SeedRandom(kSeed);
  int group = std::min(Random15() * 3 / 32767, 2);
  if (group == 0) group = 1;  // the slot's last group starts at 0
  const int first = Random15() * 10 % 3 + 1;
  int segment = Random15() * 3 / 32767 % 3;
  if (segment == 0) segment = 1;  // the last segment starts at 0
  std::vector<int> clips;
  int clip = Random15() % 3;
  if (clip == 0) clip = 1;  // the previous sequence, 0
  for (int i = 0; i < 12; ++i) {
    clips.push_back(clip);
    int next = Random15() % 3;
    if (next == clip) next = (next + 1) % 3;
    clip = next;
  }
  EXPECT_EQ(entries, (std::set<int>{1, 2, 3, 4, 10 + group, 20 + first, 20 + segment + 1}));

  std::vector<int> loop, picture, clip_shown;
  for (int t = 1; t <= kTurns; ++t) {
    const FramePicture f = ReadTurnFrame(frames_.path(), t);
    loop.push_back(Shown(f, kLoop, 6));
    picture.push_back(Shown(f, &kPicture, 1));
    clip_shown.push_back(Shown(f, kClips, 3));
  }
  // Six frames in order, one a turn, for two passes; the picture the turn after.
  const int start = int(std::find(loop.begin(), loop.end(), 0) - loop.begin());
  ASSERT_LT(start + 13, kTurns);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(loop[size_t(start + i)], i % 6) << "turn " << start + i + 1;
  EXPECT_EQ(picture[size_t(start + 12)], 0) << "turn " << start + 13;
  // The one-shot pass, its last frame held for the turn of the statement after it, then
  // the play to the end.
  const int shot = int(std::find(loop.begin() + start + 12, loop.end(), 0) - loop.begin());
  ASSERT_LT(shot + 13, kTurns);
  const int order[13] = {0, 1, 2, 3, 4, 5, 5, 0, 1, 2, 3, 4, 5};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(loop[size_t(shot + i)], order[i]) << "turn " << shot + i + 1;
  // The clips, one a pass, as drawn.
  const int clip_start = int(std::find_if(clip_shown.begin(), clip_shown.end(), [](int c) { return c >= 0; }) -
                             clip_shown.begin());
  ASSERT_LT(clip_start + 12, kTurns);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(clip_shown[size_t(clip_start + i)], clips[size_t(i)]) << "turn " << clip_start + i + 1;
}
}  // namespace
