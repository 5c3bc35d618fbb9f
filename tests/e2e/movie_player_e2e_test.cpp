// Archive movies run through the headless runner: an MPEG entry plays its frames into the
// background in order and its end lets the script go on; a looping Windows Media entry
// wraps until the script stops it; a file movie's sound at the music level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
using Bytes = std::vector<uint8_t>;
constexpr int kW = 640, kH = 480;

using Rgb = RgbColour;
constexpr Rgb kPicture{60, 20, 100};
constexpr Rgb kMpeg[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
constexpr Rgb kWmv[3] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 0}};

const char kStory[] =
    "%SetBackGround(0,0);\n"
    "%LoadMovieMPG(0,0,\"m.odn\");\n"
    "%StartMovieEx(0,0,640,480,0,0);\n"
    "%SetOmake(0,1);\n"
    "%LoadMovieWMV(1,1,\"m.odn\");\n"
    "%StartMovieEx(0,0,640,480,0,0);\n"
    "%SetWait(1500,0);\n"
    "%StopMovieEx();\n"
    "%SetOmake(0,2);\n";

class MoviePlayerE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteTextFile(src_ / "system.txt", "title = 動画\nresolution = 640x480\n");
    const std::string a = src_ / "movies/archives/m.odn";
    for (int k = 0; k < 4; ++k) WriteFlatPicture(a + "/0/" + std::to_string(k) + ".png", kW, kH, kMpeg[k]);
    WriteTextFile(a + "/0/movie.txt", "rate 10\ncontainer mpeg\n");
    for (int k = 0; k < 3; ++k) WriteFlatPicture(a + "/1/" + std::to_string(k) + ".png", kW, kH, kWmv[k]);
    WriteTextFile(a + "/1/movie.txt", "rate 10\ncontainer asf\n");
    WriteFlatPicture(src_ / "pictures/data00/0.png", kW, kH, kPicture);
    WriteTextFile(src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);\n");
    WriteTextFile(src_ / "scripts/story/0000.txt", kStory);
    PackFixture(src_.path(), game_.path());
  }
  // Runs a copy of the game; the unlock entries of bank 0 set by the run.
  std::vector<int> Run(int turns, const std::string& frames) {
    TempDir copy;
    std::filesystem::copy(game_.path(), copy.path(), std::filesystem::copy_options::recursive |
                                                         std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> argv = {VNRT_RUN_PATH, "--turns", std::to_string(turns)};
    if (!frames.empty()) argv.insert(argv.end(), {"--frames", frames, "--every", "1"});
    argv.push_back(copy.path());
    auto r = RunProgram(argv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::ifstream f(copy / "data/Flag.odn", std::ios::binary);
    const Bytes flags{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    if (base_.empty()) base_ = flags;
    std::vector<int> entries;
    if (flags.size() != base_.size() || flags.size() < 65536 + 3) return entries;
    for (int e = 0; e < 8; ++e)
      if ((flags[65536] ^ base_[65536]) & (1 << e)) entries.push_back(e);
    return entries;
  }
  static int Shown(const FramePicture& f, const Rgb* colours, int n) {
    if (f.w != kW || f.h != kH) return -1;
    const uint8_t* p = f.At(kW / 2, kH / 2);
    for (int i = 0; i < n; ++i)
      if (NearColour(p, colours[i])) return i;
    return -1;
  }

  TempDir src_, game_, frames_;
  Bytes base_;
};

TEST_F(MoviePlayerE2e, ArchiveMoviesPlayInOrderEndAndLoop) {
  constexpr int kTurns = 80;
  Run(1, "");
  EXPECT_EQ(Run(kTurns, frames_.path()), (std::vector<int>{1, 2}));
  std::vector<int> mpeg, wmv;
  for (int t = 1; t <= kTurns; ++t) {
    const FramePicture f = ReadTurnFrame(frames_.path(), t);
    mpeg.push_back(Shown(f, kMpeg, 4));
    wmv.push_back(Shown(f, kWmv, 3));
  }
  // The MPEG frames in order, each about three turns (100 ms), once.
  std::vector<int> order;
  int first = -1, last = -1;
  for (int t = 0; t < kTurns; ++t) {
    if (mpeg[size_t(t)] < 0) continue;
    if (first < 0) first = t;
    last = t;
    if (order.empty() || order.back() != mpeg[size_t(t)]) order.push_back(mpeg[size_t(t)]);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  // The movie's 400 ms are 12 turns; at its end the script goes on, one statement a turn
  // (SetOmake, LoadMovieWMV, StartMovieEx), and the next movie shows the turn after.
  std::string shown;
  for (int t = 0; t < kTurns; ++t)
    shown += char(mpeg[size_t(t)] >= 0 ? '0' + mpeg[size_t(t)] : wmv[size_t(t)] >= 0 ? 'a' + wmv[size_t(t)] : '.');
  const int next = int(std::find_if(wmv.begin(), wmv.end(), [](int c) { return c >= 0; }) - wmv.begin());
  EXPECT_NEAR(next - first, 12 + 4, 1) << shown;
  EXPECT_EQ(last + 1, next) << shown;
  // The looping entry wraps until it is stopped: cyan, magenta, yellow again and again.
  std::vector<int> loop;
  for (int t = 0; t < kTurns; ++t)
    if (wmv[size_t(t)] >= 0 && (loop.empty() || loop.back() != wmv[size_t(t)])) loop.push_back(wmv[size_t(t)]);
  ASSERT_GE(loop.size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(loop[i], int(i % 3)) << i;
}
}  // namespace

namespace {
// A file movie with a 440 Hz tone at half scale, played for half a second and stopped.
class FileMovieSoundE2e : public ::testing::Test {
 protected:
  void Pack(bool music_on) {
    WriteTextFile(src_ / "system.txt", "title = 動画の音\nresolution = 640x480\n");
    WriteTextFile(src_ / "settings.txt", std::string("music_level = 10\nmusic_on = ") + (music_on ? "1" : "0") + "\n");
    const std::string m = src_ / "movies/files/tone.mpg";
    for (int k = 0; k < 2; ++k) WriteFlatPicture(m + "/" + std::to_string(k) + ".png", 320, 240, kMpeg[k]);
    WriteTextFile(m + "/movie.txt", "rate 5\ncontainer mpeg\n");
    WriteTextFile(m + "/sound.tone", "length 1.0\ntone 0 1.0 0.5 440\n");
    WriteFlatPicture(src_ / "pictures/data00/0.png", kW, kH, kPicture);
    WriteTextFile(src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);\n");
    WriteTextFile(src_ / "scripts/story/0000.txt",
                  "%SetBackGround(0,0);\n%LoadMovie(\"tone.mpg\");\n%StartMovie(0,0,320,240,9,0);\n"
                  "%SetWait(500,0);\n%StopMovie();\n");
    PackFixture(src_.path(), game_.path());
  }
  WavSound Run() {
    auto r = RunProgram({VNRT_RUN_PATH, "--turns", "60", "--audio", out_ / "heard.wav", game_.path()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return ReadWavFile(out_ / "heard.wav");
  }
  TempDir src_, game_, out_;
};

TEST_F(FileMovieSoundE2e, TheToneAtTheMusicLevelUntilStopped) {
  Pack(true);
  const WavSound s = Run();
  ASSERT_EQ(s.channels, 2);
  ASSERT_GE(s.frames, 44100);
  int64_t start = 0;
  while (start < s.frames && std::abs(s.samples[size_t(start) * 2]) < 100) ++start;
  ASSERT_LT(start, s.frames);
  const double t0 = double(start) / 44100;
  const double full = 0.5 * 32767 / std::sqrt(2.0);
  // Level 10 is -15 dB.
  EXPECT_NEAR(WindowRms(s, 0, t0 + 0.05, t0 + 0.4), full * 0.17783, full * 0.17783 * 0.1);
  EXPECT_NEAR(WindowRms(s, 1, t0 + 0.05, t0 + 0.4), full * 0.17783, full * 0.17783 * 0.1);
  // Silent after StopMovie, before the tone's own end.
  EXPECT_LT(WindowRms(s, 0, t0 + 0.7, t0 + 1.1), 2.0);
}

TEST_F(FileMovieSoundE2e, SilentWithMusicOff) {
  Pack(false);
  const WavSound s = Run();
  ASSERT_GE(s.frames, 44100);
  EXPECT_LT(WindowRms(s, 0, 0.0, double(s.frames) / 44100), 2.0);
}
}  // namespace

namespace {
// A 320 × 240 file movie drawn over the picture at the movie record's place, in frames as
// presented; the script waits for its end.
TEST(FileMoviePresentedE2e, TheMovieShowsAtItsPlaceUntilItsEnd) {
  TempDir src, game, frames;
  WriteTextFile(src / "system.txt", "title = 動画の場所\nresolution = 640x480\n");
  const std::string m = src / "movies/files/m.mpg";
  for (int k = 0; k < 2; ++k) WriteFlatPicture(m + "/" + std::to_string(k) + ".png", 320, 240, kMpeg[k]);
  WriteTextFile(m + "/movie.txt", "rate 5\ncontainer mpeg\n");
  WriteFlatPicture(src / "pictures/data00/0.png", kW, kH, kPicture);
  WriteTextFile(src / "scripts/system/0000.txt", "%LoadAdvScript(0);\n");
  WriteTextFile(src / "scripts/story/0000.txt",
                "%SetBackGround(0,0);\n%LoadMovie(\"m.mpg\");\n%StartMovie(96,80,320,240,0,0);\n"
                "%SetBackGround(0,0);\n");
  PackFixture(src.path(), game.path());
  constexpr int kTurns = 40;
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", std::to_string(kTurns), "--frames", frames.path(), "--presented",
                       game.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string shown;
  for (int t = 1; t <= kTurns; ++t) {
    const FramePicture f = ReadTurnFrame(frames.path(), t);
    ASSERT_EQ(f.w, kW);
    const uint8_t* inside = f.At(96 + 160, 80 + 120);
    char c = NearColour(inside, kMpeg[0]) ? 'r' : NearColour(inside, kMpeg[1]) ? 'g' : NearColour(inside, kPicture) ? 'p' : '.';
    // Around the movie the picture shows.
    if (c == 'r' || c == 'g') {
      EXPECT_TRUE(NearColour(f.At(96 + 330, 80 + 120), kPicture)) << t;
      EXPECT_TRUE(NearColour(f.At(96 + 160, 80 + 250), kPicture)) << t;
      EXPECT_TRUE(NearColour(f.At(90, 80 + 120), kPicture)) << t;
    }
    shown += c;
  }
  // Red for 200 ms, then green for 200 ms; at the end the script goes on.
  const size_t red = shown.find('r');
  ASSERT_NE(red, std::string::npos) << shown;
  const size_t green = shown.find('g', red);
  const size_t after = shown.find('p', red);
  ASSERT_NE(green, std::string::npos) << shown;
  ASSERT_NE(after, std::string::npos) << shown;
  EXPECT_NEAR(double(green - red), 6.0, 1.0) << shown;
  EXPECT_NEAR(double(after - red), 12.0, 1.0) << shown;
}
}  // namespace

namespace {
// Movies that cannot play: each leaves no movie, its wait ends and the script goes on.
TEST(BadMovieE2e, EveryBrokenMovieLetsTheScriptGoOn) {
  TempDir src, game;
  WriteTextFile(src / "system.txt", "title = 壊れた動画\nresolution = 640x480\n");
  WriteFlatPicture(src / "pictures/data00/0.png", kW, kH, kPicture);
  WriteTextFile(src / "scripts/system/0000.txt", "%LoadAdvScript(0);\n");
  WriteTextFile(src / "scripts/story/0000.txt",
                "%SetBackGround(0,0);\n"
                "%LoadMovieMPG(0,0,\"none.odn\");\n%StartMovieEx(0,0,640,480,0,0);\n%SetOmake(0,1);\n"
                "%LoadMovieMPG(0,0,\"count.odn\");\n%StartMovieEx(0,0,640,480,0,0);\n%SetOmake(0,2);\n"
                "%LoadMovieWMV(0,0,\"garbage.odn\");\n%StartMovieEx(0,0,640,480,0,0);\n%SetOmake(0,3);\n"
                "%LoadMovie(\"none.mpg\");\n%StartMovie(0,0,320,240,0,0);\n%SetOmake(0,4);\n"
                "%LoadMovie(\"short.mpg\");\n%StartMovie(0,0,320,240,0,0);\n%SetOmake(0,5);\n");
  PackFixture(src.path(), game.path());
  // A count past 64; one entry of garbage; a movie file cut short.
  WriteTextFile(game / "count.odn", "ffffffff");
  std::string garbage;
  {
    char field[9];
    std::snprintf(field, sizeof field, "%08x", 1u ^ 0x2b6d93a5u);
    garbage += field;
    std::snprintf(field, sizeof field, "%08x", 300u ^ 0x2b6d93a5u);
    garbage += field;
    for (int i = 0; i < 300; ++i) garbage += char('A' + i % 26);
  }
  WriteTextFile(game / "garbage.odn", garbage);
  std::filesystem::create_directories(std::filesystem::path(game.path()) / "snd");
  WriteTextFile(game / "snd/short.mpg", std::string("\x00\x00\x01\xba", 4) + "cut");
  // The unlock bytes are masked: a run of one turn gives them unset.
  auto run = [&](int turns) {
    TempDir copy;
    std::filesystem::copy(game.path(), copy.path(), std::filesystem::copy_options::recursive |
                                                        std::filesystem::copy_options::overwrite_existing);
    auto r = RunProgram({VNRT_RUN_PATH, "--turns", std::to_string(turns), copy.path()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::ifstream f(copy / "data/Flag.odn", std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  };
  const Bytes base = run(1), flags = run(60);
  ASSERT_EQ(base.size(), flags.size());
  ASSERT_GE(flags.size(), 65536u + 3);
  EXPECT_EQ((flags[65536] ^ base[65536]) & 0x3e, 0x3e);
}
}  // namespace
