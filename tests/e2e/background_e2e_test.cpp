// Background changes of a packed game run through the headless runner: the frames are
// checked byte for byte against the blend arithmetic at the level of each turn.
#include <gtest/gtest.h>

#include <cstdio>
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
using Bytes = std::vector<uint8_t>;

constexpr int kW = 640, kH = 480;
constexpr int kTurns = 125;

// Red, green, blue of the three solid pictures.
constexpr uint8_t kColours[3][3] = {{200, 40, 10}, {20, 90, 240}, {0, 0, 0}};

Bytes Solid(const uint8_t* c) {
  Bytes rgb(size_t(kW) * kH * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = c[i % 3];
  return rgb;
}

Bytes ReadFrame(const std::string& dir, int turn) { return ReadTurnFrameRgb(dir, turn, kW, kH); }

// The frame a turn composes over the last one: the background at 255, then the
// incoming picture at `level` (nothing at 0).
Bytes Compose(Bytes frame, const Bytes& background, const Bytes& incoming, int level) {
  EXPECT_EQ(0, BlendSpan(frame.data(), background.data(), int(frame.size()), 255));
  if (level > 0) {
    EXPECT_EQ(0, BlendSpan(frame.data(), incoming.data(), int(frame.size()), level));
  }
  return frame;
}

class UpdEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { ProbeCpu(); }
  // A game whose story shows picture 0, cross-fades to picture 1 at `speed` and then
  // fades the screen out to picture 2.
  void RunGame(const std::string& story) {
    WriteTextFile(src_ / "system.txt", "title = 背景の変化\nresolution = 640x480\n");
    std::filesystem::create_directories(src_ / "pictures/data00");
    for (int i = 0; i < 3; ++i) {
      const Bytes rgb = Solid(kColours[i]);
      ASSERT_TRUE(WritePngRgb(src_ / ("pictures/data00/" + std::to_string(i) + ".png"), kW, kH, rgb.data()));
    }
    std::filesystem::create_directories(src_ / "scripts/system");
    std::filesystem::create_directories(src_ / "scripts/story");
    WriteTextFile(src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);\n");
    WriteTextFile(src_ / "scripts/story/0000.txt", story);
    PackFixture(src_.path(), game_.path());
    auto r = RunProgram({VNRT_RUN_PATH, "--turns", std::to_string(kTurns), "--frames", frames_.path(), "--every",
                         "1", game_.path()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
    for (int t = 1; t <= kTurns; ++t) frames_of_.push_back(ReadFrame(frames_.path(), t));
  }
  // The frame of turn t (1-based).
  const Bytes& Frame(int t) const { return frames_of_[size_t(t - 1)]; }

  // The turn whose statement started a fade of `rate` from `from` to `to` (the frame of
  // every later turn is then the blend at trunc(33 ms x turns x rate / 10000)); 0 if none.
  int FindFadeStart(const Bytes& from, const Bytes& to, int32_t rate, int first, int* end) const {
    // The statement's own turn composes the incoming picture at level 0: the frames
    // change from the next turn on.
    // Earlier changes settle first (a blend at 255 over the last frame takes a few turns).
    int start = first;
    while (start < kTurns - 2 && Frame(start + 1) != Frame(start)) ++start;
    while (start < kTurns - 2 && Frame(start + 1) == Frame(start)) ++start;
    {
      int t = start + 1;
      bool ok = true, partial = false;
      for (; t <= kTurns && ok; ++t) {
        const int32_t level = LevelAt(int64_t(t - start) * 33, rate);
        if (level > 255) break;
        ok = Frame(t) == Compose(Frame(t - 1), from, to, level);
        partial = partial || (level > 0 && level < 255);
      }
      if (ok && partial && t <= kTurns) {
        *end = t;
        return start;
      }
      ADD_FAILURE() << "no fade of rate " << rate << " from turn " << start << ", stopped at " << t;
    }
    return 0;
  }

  TempDir src_, game_, frames_;
  std::vector<Bytes> frames_of_;
};

TEST_F(UpdEndToEnd, ACrossFadeAndAScreenFadeFollowTheBlendAtEveryTurn) {
  RunGame(
      "%SetBackGround(0,0);\n%SetWait(300,0);\n%ChangeBackGround(1,1,0);\n%SetWait(300,0);\n"
      "%FadeOUT(2,2,0,0);\n");
  ASSERT_EQ(size_t(kTurns), frames_of_.size());
  for (const Bytes& f : frames_of_) ASSERT_EQ(size_t(kW) * kH * 3, f.size());
  const Bytes a = Solid(kColours[0]), b = Solid(kColours[1]), black = Solid(kColours[2]);

  // The cross-fade at speed 1 (rate 1593): every frame is exactly the blend of its turn.
  int cross_end = 0;
  const int cross = FindFadeStart(a, b, 1593, 1, &cross_end);
  ASSERT_GT(cross, 0);
  // Its last turn: the new picture is the background, the incoming layer is gone.
  EXPECT_EQ(Frame(cross_end), Compose(Frame(cross_end - 1), b, b, 0));
  // A known turn, 20 turns in: level trunc(660 x 0.1593) = 105 over the pictures'
  // colours as the frames before left them.
  const int32_t level = LevelAt(660, 1593);
  EXPECT_EQ(105, level);
  const Bytes& known = Frame(cross + 20);
  const Bytes expected = Compose(Frame(cross + 19), a, b, 105);
  EXPECT_EQ(expected, known);
  EXPECT_NE(known[0], kColours[0][0]);
  EXPECT_NE(known[0], kColours[1][0]);

  // The screen fade to black at speed 2 (rate 2800) over the new background.
  int fade_end = 0;
  const int fade = FindFadeStart(b, black, 2800, cross_end, &fade_end);
  ASSERT_GT(fade, cross_end);
  // At its end the fade picture stays at full level: the frame is black from then on.
  for (int t = fade_end + 2; t <= kTurns; ++t) EXPECT_EQ(Frame(t), Compose(Frame(t - 1), b, black, 255)) << t;
  EXPECT_EQ(0, Frame(kTurns)[0]);
}

}  // namespace
