// The waits of a started file movie, run through the headless runner: the timed wait lets
// the script go on once its time has passed, whatever the movie does; the click wait goes
// on at a click or Enter, or else once its time has passed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
using Bytes = std::vector<uint8_t>;
constexpr int kW = 640, kH = 480;
// One turn of the runner's clock.
constexpr int kTurnMs = 33;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kBefore{60, 20, 100}, kAfter{200, 180, 40};
constexpr Rgb kFrames[2] = {{255, 0, 0}, {0, 255, 0}};

void WriteFlat(const std::string& path, int w, int h, Rgb c) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  Bytes rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = uint8_t(c.r), rgb[i + 1] = uint8_t(c.g), rgb[i + 2] = uint8_t(c.b);
  ASSERT_TRUE(WritePngRgb(path, w, h, rgb.data()));
}

bool Is(const uint8_t* p, Rgb c) {
  return std::abs(p[0] - c.r) <= 24 && std::abs(p[1] - c.g) <= 24 && std::abs(p[2] - c.b) <= 24;
}

// A game whose story loads a movie, starts it with the given mode and time, and then shows
// another picture: the turn that picture first shows is the turn the script went on.
class MovieWaitE2e : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    src_ = new TempDir;
    WriteTextFile(*src_ / "system.txt", "title = 動画の待ち\nresolution = 640x480\n");
    // 400 ms and 2 s of frames at five a second.
    for (const auto& [name, frames] : {std::pair{"short.mpg", 2}, std::pair{"long.mpg", 10}}) {
      const std::string m = *src_ / (std::string("movies/files/") + name);
      for (int k = 0; k < frames; ++k) WriteFlat(m + "/" + std::to_string(k) + ".png", 320, 240, kFrames[k % 2]);
      WriteTextFile(m + "/movie.txt", "rate 5\ncontainer mpeg\n");
    }
    WriteFlat(*src_ / "pictures/data00/0.png", kW, kH, kBefore);
    WriteFlat(*src_ / "pictures/data00/1.png", kW, kH, kAfter);
    WriteTextFile(*src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);\n");
  }
  static void TearDownTestSuite() {
    delete src_;
    src_ = nullptr;
  }

  // The first turn of a run of `turns` that shows the picture after the movie's wait; 0 when
  // none does.
  int GoesOnAt(const std::string& movie, int mode, int ms, const std::string& input, int turns) {
    TempDir game, frames, in;
    WriteTextFile(*src_ / "scripts/story/0000.txt",
                  "%SetBackGround(0,0);\n%LoadMovie(\"" + movie + "\");\n%StartMovie(96,80,320,240," +
                      std::to_string(mode) + "," + std::to_string(ms) + ");\n%SetBackGround(1,0);\n");
    PackFixture(src_->path(), game.path());
    std::vector<std::string> argv = {VNRT_RUN_PATH, "--turns", std::to_string(turns), "--frames", frames.path()};
    if (!input.empty()) {
      WriteTextFile(in / "input.txt", input);
      argv.insert(argv.end(), {"--input", in / "input.txt"});
    }
    argv.push_back(game.path());
    const auto r = RunProgram(argv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string shown;
    int at = 0;
    for (int t = 1; t <= turns; ++t) {
      const FramePicture f = ReadTurnFrame(frames.path(), t);
      if (f.w != kW || f.h != kH) return -1;
      const uint8_t* p = f.At(20, 20);
      const char c = Is(p, kBefore) ? 'b' : Is(p, kAfter) ? 'a' : '.';
      if (c == 'a' && at == 0) at = t;
      // Once the script has gone on the picture stays.
      if (at != 0) EXPECT_EQ(c, 'a') << t << " " << shown;
      shown += c;
    }
    return at;
  }

  static TempDir* src_;
};
TempDir* MovieWaitE2e::src_ = nullptr;

TEST_F(MovieWaitE2e, TheTimedWaitEndsAtItsTimeWhateverTheMovie) {
  // Mode 9 does not wait: the next statement runs the turn after the movie starts.
  const int start = GoesOnAt("long.mpg", 9, 0, "", 20);
  ASSERT_GT(start, 0);
  struct Case {
    const char* movie;
    int ms;
  } cases[] = {
      {"long.mpg", 500},    // the movie plays on past the wait
      {"short.mpg", 1000},  // the movie's end does not end the wait
      {"long.mpg", 0},
  };
  for (const Case& c : cases) {
    // The wait ends at the first turn past its end time, and the script goes on in it.
    const int want = start - 1 + c.ms / kTurnMs + 1;
    EXPECT_EQ(GoesOnAt(c.movie, 2, c.ms, "", want + 10), want) << c.movie << " " << c.ms;
  }
}

TEST_F(MovieWaitE2e, TheClickWaitEndsAtAClickOrEnterOrItsTime) {
  const int start = GoesOnAt("long.mpg", 9, 0, "", 20);
  ASSERT_GT(start, 0);
  // Without a click it still waits, long after the movie's end.
  EXPECT_EQ(GoesOnAt("short.mpg", 3, 60000, "", 200), 0);
  // The left button or Enter held at a turn ends it at that turn.
  const int k = start + 30;
  const std::string at = std::to_string(k), after = std::to_string(k + 1);
  EXPECT_EQ(GoesOnAt("long.mpg", 3, 60000, at + " press 320 240\n" + after + " release 320 240\n", k + 10), k);
  EXPECT_EQ(GoesOnAt("long.mpg", 3, 60000, at + " key enter down\n" + after + " key enter up\n", k + 10), k);
  // Without a click it ends at its time.
  EXPECT_EQ(GoesOnAt("long.mpg", 3, 500, "", start + 30), start - 1 + 500 / kTurnMs + 1);
}
}  // namespace
