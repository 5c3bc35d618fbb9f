// The waits of a started file movie, run through the headless runner: the timed wait lets
// the script go on once its time has passed, whatever the movie does; the click wait goes
// on at a click or Enter, or else once its time has passed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
constexpr int kW = 640, kH = 480;
// One turn of the runner's clock.
constexpr int kTurnMs = 33;

constexpr RgbColour kBefore{60, 20, 100}, kAfter{200, 180, 40};
constexpr RgbColour kFrames[2] = {{255, 0, 0}, {0, 255, 0}};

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
      for (int k = 0; k < frames; ++k) WriteFlatPicture(m + "/" + std::to_string(k) + ".png", 320, 240, kFrames[k % 2]);
      WriteTextFile(m + "/movie.txt", "rate 5\ncontainer mpeg\n");
    }
    WriteFlatPicture(*src_ / "pictures/data00/0.png", kW, kH, kBefore);
    WriteFlatPicture(*src_ / "pictures/data00/1.png", kW, kH, kAfter);
    WriteTextFile(*src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);\n");
  }
  static void TearDownTestSuite() {
    delete src_;
    src_ = nullptr;
  }

  // The first turn of a run of `turns` that shows the picture after the movie's wait (0 when
  // none does); `then`: statements between the movie's start and that picture.
  int GoesOnAt(const std::string& movie, int mode, int ms, const std::string& input, int turns,
               const std::string& then = "") {
    TempDir game, frames, in;
    WriteTextFile(*src_ / "scripts/story/0000.txt",
                  "%SetBackGround(0,0);\n%LoadMovie(\"" + movie + "\");\n%StartMovie(96,80,320,240," +
                      std::to_string(mode) + "," + std::to_string(ms) + ");\n" + then + "%SetBackGround(1,0);\n");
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
      const char c = NearColour(p, kBefore) ? 'b' : NearColour(p, kAfter) ? 'a' : '.';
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
  EXPECT_EQ(GoesOnAt("short.mpg", 3, 60000, "", 100), 0);
  // The left button or Enter held at a turn ends it at that turn.
  const int k = start + 30;
  const std::string at = std::to_string(k), after = std::to_string(k + 1);
  EXPECT_EQ(GoesOnAt("long.mpg", 3, 60000, at + " press 320 240\n" + after + " release 320 240\n", k + 10), k);
  EXPECT_EQ(GoesOnAt("long.mpg", 3, 60000, at + " key enter down\n" + after + " key enter up\n", k + 10), k);
  // Without a click it ends at its time.
  EXPECT_EQ(GoesOnAt("long.mpg", 3, 500, "", start + 30), start - 1 + 500 / kTurnMs + 1);
}

TEST_F(MovieWaitE2e, AMovieWithoutAWaitEndsWithoutCuttingTheScriptsWaitShort) {
  // A timed wait of the script after a movie that does not wait: a movie that ends within
  // the wait (400 ms) lets the script go on when one that plays through it (2 s) does.
  const std::string wait = "%SetWait(1000,0);\n";
  const int through = GoesOnAt("long.mpg", 9, 0, "", 60, wait);
  ASSERT_GT(through, 30);
  EXPECT_EQ(GoesOnAt("short.mpg", 9, 0, "", 60, wait), through);
}
}  // namespace
