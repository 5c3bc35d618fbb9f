// The screen effects: rule-mask changes, pattern fades, the negative effect, the slide,
// the band and the slideshow.
#include "scene/screen_effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/blend.h"
#include "core/image_archive.h"
#include "platform/png_io.h"
#include "platform/random.h"
#include "scene/transition.h"
#include "state/script_state.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

using F = SceneFixture;

// A scene with a rule picture whose byte is the pixel's column times 4 (0 to 252).
class ScnEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_ = std::make_unique<F>(64, 48);
    rule_.assign(ScreenBufferSize(), 0);
    RuleMaskBuffer = rule_.data();
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) std::memset(RuleMaskBuffer + PixelOffset(x, y), x * 4, 3);
    std::memset(BackGroundBuffer, 10, F::FrameBytes());
    std::memset(NextBackGroundBuffer, 200, F::FrameBytes());
    ScriptRuns = 0;
  }
  void TearDown() override {
    RuleMaskBuffer = nullptr;
    scene_.reset();
  }
  static uint8_t Mask(int x) { return WorkBuffer[PixelOffset(x, 20)]; }
  // Steps a transition until it ends; the count of steps.
  static int StepsToEnd(int32_t transition, int limit = 100) {
    CurrentTransition = transition;
    int n = 0;
    while (CurrentTransition != 0 && n < limit) {
      StepTransition();
      ++n;
    }
    return n;
  }
  std::unique_ptr<F> scene_;
  std::vector<uint8_t> rule_;
};

}  // namespace

TEST_F(ScnEffects, MaskedChangeKindsStepByTheirRule) {
  struct Case {
    int32_t state, rate;
    int steps;  // including the one that ends it
  };
  // Kind 2 at 16: levels 239 .. 15, then -1 ends; kind 4 at 16 goes on to -(255 - 15);
  // kind 8 steps by 15 whatever the rate.
  for (const Case c : {Case{2, 16, 16}, {0x12, 16, 16}, {4, 16, 31}, {8, 3, 34}, {2, 0, 1}, {4, -5, 1}}) {
    SCOPED_TRACE(c.state);
    std::memset(BackGroundBuffer, 10, F::FrameBytes());
    std::memset(WorkBuffer, 0, F::FrameBytes());
    TransitionRecord& r = TransitionTable[kRecMaskChange];
    r.State = c.state;
    r.Rate = c.rate;
    r.Level = 255;
    if (c.state == 2 && c.rate == 16) {
      // After three steps (level 207) columns from 52 on (rule 208) are copied.
      CurrentTransition = kRecMaskChange;
      for (int i = 0; i < 3; ++i) StepTransition();
      EXPECT_EQ(200, BackGroundBuffer[PixelOffset(52, 5)]);
      EXPECT_EQ(10, BackGroundBuffer[PixelOffset(51, 5)]);
      EXPECT_EQ(3 + StepsToEnd(kRecMaskChange), c.steps);
    } else if (c.state == 8) {
      CurrentTransition = kRecMaskChange;
      StepTransition();
      // Level 240: rule 252 gives mask 12, rule 240 gives 0, lower rules unchanged.
      EXPECT_EQ(12, Mask(63));
      EXPECT_EQ(0, Mask(60));
      EXPECT_EQ(1 + StepsToEnd(kRecMaskChange), c.steps);
    } else {
      EXPECT_EQ(c.steps, StepsToEnd(kRecMaskChange));
    }
    EXPECT_EQ(0, r.State);
    EXPECT_EQ(1, ScriptRuns);
    EXPECT_EQ(200, BackGroundBuffer[PixelOffset(0, 0)]);
  }
}

TEST_F(ScnEffects, PatternFadeOfKind8WipesFor33Turns) {
  TransitionRecord& p = OverlayTransitionTable[kOvlPatternFade];
  TransitionRecord& fade = TransitionTable[kRecScreenFade];
  p.State = 8;
  p.Level = 255;
  fade.Id = 3;
  CurrentTransition = kRecScreenFade;
  for (int turn = 1; turn <= 33; ++turn) {
    StepTransition();
    const int32_t level = 255 - 15 * turn;
    ASSERT_EQ(level, p.Level);
    for (int x : {0, 20, 40, 63}) {
      const int rule = x * 4;
      if (rule >= level) {
        EXPECT_EQ(std::min(rule - level, 255), Mask(x)) << turn << " " << x;
      }
    }
    EXPECT_EQ(0, fade.State);
  }
  StepTransition();
  EXPECT_EQ(1, fade.State);
  EXPECT_EQ(255, fade.Level);
  EXPECT_EQ(0, fade.Id);
  EXPECT_EQ(0x1000000, p.State);
  EXPECT_EQ(0, ScriptRuns);
  StepTransition();
  EXPECT_EQ(0, p.State);
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_EQ(0, CurrentTransition);
}

TEST_F(ScnEffects, PatternFadesEndInTheirEndStates) {
  TransitionRecord& p = OverlayTransitionTable[kOvlPatternFade];
  TransitionRecord& fade = TransitionTable[kRecScreenFade];
  struct Case {
    int32_t state, rate, level;
    int32_t fade_state;  // record 10's State at the end
    int steps;
  };
  for (const Case c : {Case{2, 64, 255, 1, 5}, {0x12, 64, 255, 1, 5}, {4, 64, 255, 1, 7}, {0x200, 64, 0, 0, 5},
                       {0x400, 64, 0, 0, 7}, {0x800, 0, 0, 0, 18}, {2, 0, 255, 1, 2}, {0x400, -1, 0, 0, 1}}) {
    SCOPED_TRACE(c.state);
    p.State = c.state;
    p.Rate = c.rate;
    p.Level = c.level;
    fade.State = c.fade_state == 1 ? 0 : 1;
    ScriptRuns = 0;
    EXPECT_EQ(c.steps, StepsToEnd(kRecScreenFade));
    EXPECT_EQ(0, p.State);
    EXPECT_EQ(c.fade_state, fade.State);
    EXPECT_EQ(1, ScriptRuns);
    if (c.fade_state == 1) {
      EXPECT_EQ(255, Mask(0));
    }
  }
}

TEST_F(ScnEffects, NegativeEffectModes) {
  // Wipe in (8) at step 100: levels 155, 55, then the whole mask.
  std::memset(WorkBuffer, 0, F::FrameBytes());
  NegaState = 8;
  NegaLevel = 255;
  NegaStep = 100;
  StepNegaEffect();
  EXPECT_EQ(255, Mask(39));  // rule 156
  EXPECT_EQ(0, Mask(38));
  StepNegaEffect();
  EXPECT_EQ(255, Mask(14));
  EXPECT_EQ(0, Mask(13));
  StepNegaEffect();
  EXPECT_EQ(1, NegaState);
  EXPECT_EQ(255, NegaLevel);
  EXPECT_EQ(255, Mask(0));
  EXPECT_EQ(1, ScriptRuns);
  // Wipe out (0x10) back to nothing.
  NegaState = 0x10;
  NegaLevel = 0;
  ScriptRuns = 0;
  StepNegaEffect();
  EXPECT_EQ(0, Mask(25));  // rule 100
  EXPECT_EQ(255, Mask(26));
  for (int i = 0; i < 3; ++i) StepNegaEffect();
  EXPECT_EQ(0, NegaState);
  EXPECT_EQ(1, ScriptRuns);
  // Soft wipe in (0x100) at 100: masks rise by the step, then all 255.
  std::memset(WorkBuffer, 0, F::FrameBytes());
  NegaState = 0x100;
  NegaLevel = 255;
  StepNegaEffect();
  EXPECT_EQ(100, Mask(63));
  EXPECT_EQ(0, Mask(0));
  int turns = 1;
  while (NegaState == 0x100 && turns < 20) {
    StepNegaEffect();
    ++turns;
  }
  EXPECT_EQ(5, turns);  // 155, 55, -45, -145, then -245 <= -(255 - 55)
  EXPECT_EQ(255, Mask(0));
  // The fades follow the clock; a step of 0 ends at once, never waiting for ever.
  for (auto [state, end_state, end_level] : {std::tuple{2, 1, 255}, {4, 0, 0}, {0x200, 0, 0}, {0x100, 1, 255}}) {
    NegaState = state;
    NegaStep = 0;
    NegaLevel = 128;
    ScriptRuns = 0;
    StepNegaEffect();
    EXPECT_EQ(end_state, NegaState);
    EXPECT_EQ(end_level, NegaLevel);
    EXPECT_EQ(1, ScriptRuns);
  }
  NegaState = 2;
  NegaStep = 2800;
  TransitionStartTime = NowMs();
  SetVirtualClock(NowMs() + 500);
  StepNegaEffect();
  EXPECT_EQ(140, NegaLevel);
  EXPECT_EQ(2, NegaState);
}

TEST_F(ScnEffects, TheNegativeOfTheSceneIsPrepared) {
  F::Pattern(BackGroundBuffer, F::FrameBytes(), 3, 7);
  std::memset(WorkBuffer, 9, F::FrameBytes());
  ResetTransitionBuffers();
  for (size_t i = 0; i < F::FrameBytes(); i += 97) ASSERT_EQ(255 - BackGroundBuffer[i], NextBackGroundBuffer[i]);
  EXPECT_EQ(0, WorkBuffer[5]);
}

TEST_F(ScnEffects, SlidesEndAtTheEdgeOnTheWholeNewPicture) {
  F::Pattern(BackGroundBuffer, F::FrameBytes(), 1, 0);
  F::Pattern(NextBackGroundBuffer, F::FrameBytes(), 1, 128);
  struct Case {
    int32_t kind, rate;
    int frames;
  };
  // Kinds 1 and 2 move by 8 pixels at least (5 rounds up to 8); kinds 3 and 4 by rows.
  for (const Case c : {Case{1, 16, 4}, {1, 5, 8}, {2, 16, 4}, {3, 16, 3}, {4, 10, 5}, {4, 0, 48}}) {
    SCOPED_TRACE(c.kind * 100 + c.rate);
    TransitionRecord& r = TransitionTable[kRecBackgroundChange];
    r = TransitionRecord{};
    r.Level = c.kind;
    r.Rate = c.rate;
    if (c.kind == 1) r.X = 64;
    if (c.kind == 2) r.Width = 64;
    if (c.kind == 3) r.Height = 48;
    if (c.kind == 4) r.Y = 48;
    std::memset(FrameBuffer, 0, F::FrameBytes());
    int frames = 0;
    std::vector<uint8_t> before;
    bool going = true;
    while (going && frames < 100) {
      before.assign(FrameBuffer, FrameBuffer + F::FrameBytes());
      going = StepSlideTransition(FrameBuffer);
      ++frames;
      if (frames == 1 && c.kind == 1) {
        // The new picture's first columns at the right, the old one moved left.
        const int s = (c.rate + 7) / 8 * 8;
        const size_t at = PixelOffset(64 - s, 9), from = PixelOffset(0, 9);
        EXPECT_EQ(BlendStep(before[at], NextBackGroundBuffer[from], 255), FrameBuffer[at]);
        EXPECT_EQ(BlendStep(before[from], BackGroundBuffer[PixelOffset(s, 9)], 255), FrameBuffer[from]);
      }
    }
    EXPECT_EQ(c.frames, frames);
    EXPECT_EQ(0, r.Level);
    std::vector<uint8_t> want = before;
    BlendSpanReference(want.data(), NextBackGroundBuffer, int(want.size()), 255);
    EXPECT_EQ(0, std::memcmp(FrameBuffer, want.data(), want.size()));
  }
}

TEST_F(ScnEffects, TheBandFadesInAndIsBakedAtItsEnd) {
  TransitionRecord& band = OverlayTransitionTable[kOvlBandFade];
  band = {8, 4, 0, 0, 20, 3, 0, 0, 1, 2800};
  TransitionStartTime = NowMs();
  SetVirtualClock(NowMs() + 500);
  std::memset(FrameBuffer, 0, F::FrameBytes());
  FadeBandIn(FrameBuffer);
  // Width 20 is drawn as 16 pixels; level 140.
  EXPECT_EQ(BlendStep(0, 200, 140), F::Pixel(FrameBuffer, 8, 4));
  EXPECT_EQ(BlendStep(0, 200, 140), F::Pixel(FrameBuffer, 23, 6));
  EXPECT_EQ(0, F::Pixel(FrameBuffer, 24, 6));
  EXPECT_EQ(0, F::Pixel(FrameBuffer, 8, 7));
  EXPECT_EQ(1, band.State);
  SetVirtualClock(NowMs() + 500);
  FadeBandIn(FrameBuffer);
  EXPECT_EQ(0, band.State);
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_EQ(BlendStep(10, 200, 255), F::Pixel(BackGroundBuffer, 8, 4));
  EXPECT_EQ(10, F::Pixel(BackGroundBuffer, 8, 7));
  // A band past the screen is cut to it; speed 0 (level 255) ends at once.
  band = {56, 46, 0, 0, 100, 100, 255, 0, 1, 255};
  ScriptRuns = 0;
  FadeBandIn(FrameBuffer);
  EXPECT_EQ(0, band.State);
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_EQ(BlendStep(10, 200, 255), F::Pixel(BackGroundBuffer, 63, 47));
}

TEST_F(ScnEffects, TimedEffectsOfARevealEndByTheirDuration) {
  TransitionRecord& r = TransitionTable[kRecTimedEffect];
  r.State = 0x2000000;
  r.Level = int32_t(NowMs());
  r.Y = 300;
  r.Width = 1;
  OverlayTransitionTable[kOvlSyncEffect].State = 1;
  SetVirtualClock(NowMs() + 300);
  UpdateEffects();
  EXPECT_EQ(0x2000000, r.State);
  SetVirtualClock(NowMs() + 1);
  UpdateEffects();
  EXPECT_EQ(0, r.State);
  EXPECT_EQ(0, r.Width);
  EXPECT_EQ(0, OverlayTransitionTable[kOvlSyncEffect].State);
}

// The slideshow on a packed game of four solid pictures.
class ScnSlideshow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    src_ = new TempDir;
    game_ = new TempDir;
    WriteTextFile(*src_ / "system.txt", "title = スライド\nresolution = 640x480\n");
    std::filesystem::create_directories(*src_ / "pictures/data00");
    std::vector<uint8_t> rgb(size_t(640) * 480 * 3);
    for (int i = 0; i < 4; ++i) {
      std::fill(rgb.begin(), rgb.end(), uint8_t(40 + 50 * i));
      ASSERT_TRUE(WritePngRgb(*src_ / ("pictures/data00/" + std::to_string(i) + ".png"), 640, 480, rgb.data()));
    }
    PackFixture(src_->path(), game_->path());
  }
  static void TearDownTestSuite() {
    delete game_;
    delete src_;
  }
  void SetUp() override {
    scene_ = std::make_unique<F>(640, 480);
    cwd_ = std::make_unique<ScopedWorkingFolder>(game_->path());
    rule_.assign(ScreenBufferSize(), 0);
    RuleMaskBuffer = rule_.data();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) std::memset(RuleMaskBuffer + PixelOffset(x, y), x * 255 / 639, 3);
    SlideshowRunning = 1;
  }
  void TearDown() override {
    JoinSlideshowLoader();
    RuleMaskBuffer = nullptr;
    cwd_.reset();
    scene_.reset();
    FreeImageScratch();
  }
  // One turn: the clock moves, the effects step and a started picture is decoded.
  static void Turn(uint32_t ms) {
    SetVirtualClock(NowMs() + ms);
    UpdateEffects();
    JoinSlideshowLoader();
  }
  static uint8_t Shade(int picture) { return uint8_t(40 + 50 * picture); }
  static TempDir* src_;
  static TempDir* game_;
  std::unique_ptr<F> scene_;
  std::unique_ptr<ScopedWorkingFolder> cwd_;
  std::vector<uint8_t> rule_;
};
TempDir* ScnSlideshow::src_ = nullptr;
TempDir* ScnSlideshow::game_ = nullptr;

TEST_F(ScnSlideshow, CrossFadeLevelsAndChanges) {
  TransitionRecord& r = TransitionTable[kRecSlideshow];
  r = {3, 0, 0, 0, 1000, int32_t(NowMs()), 0, 1, 2, 2800};
  // The first change after the hold loads picture 1 and fades it in.
  Turn(1001);
  EXPECT_EQ(1, r.Width);
  EXPECT_EQ(0, r.Level);
  EXPECT_TRUE(IsScreenEffectActive());
  EXPECT_EQ(Shade(1), LayerImage1[0]);
  Turn(500);
  EXPECT_EQ(140, r.Level);
  EXPECT_FALSE(IsScreenEffectActive());
  Turn(500);
  EXPECT_EQ(255, r.Level);
  // The next change makes picture 1 the background and loads picture 2.
  Turn(1);
  EXPECT_EQ(Shade(1), BackGroundBuffer[0]);
  EXPECT_EQ(Shade(2), LayerImage1[0]);
  EXPECT_EQ(2, r.Width);
  // Speed 0 (rate -1) never blends: each picture is shown whole at its change.
  r.Rate = -1;
  Turn(500);
  EXPECT_EQ(0, r.Level);
  // Stopped: nothing steps at all.
  SlideshowRunning = 0;
  const int32_t at = r.SourceY;
  Turn(5000);
  EXPECT_EQ(at, r.SourceY);
  // A count below 1 keeps nothing.
  SlideshowRunning = 1;
  r.X = 0;
  Turn(1);
  EXPECT_EQ(0, r.State);
}

TEST_F(ScnSlideshow, ARandomSlideshowNeverRepeatsAPicture) {
  TransitionRecord& r = TransitionTable[kRecSlideshow];
  for (int32_t count : {2, 3, 4}) {
    r = {count, 0, 0, 0, 10, int32_t(NowMs()), 0, 0, 0x20, 6200};
    SeedRandom(uint32_t(count));
    int32_t last = r.Width;
    for (int i = 0; i < 60; ++i) {
      Turn(11);
      ASSERT_NE(last, r.Width) << count << " " << i;
      ASSERT_GE(r.Width, 0);
      ASSERT_LT(r.Width, count);
      EXPECT_EQ(Shade(r.Width), LayerImage1[0]);
      last = r.Width;
    }
  }
}

TEST_F(ScnSlideshow, WipesCopyByTheRuleAndUnlockedOnesStopWhenErased) {
  TransitionRecord& r = TransitionTable[kRecSlideshow];
  // Unlocked only, in order: entries 20 + u of bank 1; only 1 and 3 are unlocked.
  OmakeTable[1][21] = OmakeTable[1][23] = 1;
  r = {4, 1, 0, 20, 100, 0, 255, 0, 0x100, 128};
  std::memset(BackGroundBuffer, 0, F::FrameBytes());
  ASSERT_TRUE(StartSlideshowChange());
  JoinSlideshowLoader();
  EXPECT_EQ(2, r.Width);
  EXPECT_EQ(Shade(1), LayerImage1[0]);
  // The wipe after the hold: level 127 copies the columns whose rule is >= 127.
  Turn(101);
  EXPECT_EQ(127, r.Level);
  EXPECT_EQ(Shade(1), BackGroundBuffer[PixelOffset(639, 0)]);
  EXPECT_EQ(0, BackGroundBuffer[PixelOffset(0, 0)]);
  // Below 0 the wipe ends: the picture is the background and the next unlocked one (3)
  // is on its way.
  Turn(1);
  EXPECT_EQ(Shade(1), BackGroundBuffer[PixelOffset(0, 0)]);
  EXPECT_EQ(255, r.Level);
  EXPECT_EQ(Shade(3), LayerImage1[0]);
  EXPECT_EQ(0, r.Width);
  // Every unlock erased: the slideshow stops at its next change instead of searching.
  OmakeTable[1][21] = OmakeTable[1][23] = 0;
  for (int i = 0; i < 5 && r.State != 0; ++i) Turn(101);
  EXPECT_EQ(0, r.State);
  // A step of 0 or less ends each wipe at once.
  OmakeTable[1][22] = 1;
  r = {4, 1, 0, 20, 100, 0, 255, 0, 0x100, 0};
  Turn(1);
  EXPECT_EQ(255, r.Level);
  EXPECT_EQ(3, r.Width);
}

TEST_F(ScnSlideshow, RandomUnlockedWalksPastThePictureShown) {
  TransitionRecord& r = TransitionTable[kRecSlideshow];
  OmakeTable[0][2] = OmakeTable[0][5] = 1;
  r = {8, 0, 2, 0, 10, 0, 255, 0, 0x200, 300};
  for (int i = 0; i < 20; ++i) {
    const int32_t last = r.Width;
    ASSERT_TRUE(StartSlideshowChange());
    JoinSlideshowLoader();
    EXPECT_NE(last, r.Width);
    EXPECT_TRUE(r.Width == 2 || r.Width == 5);
  }
  // The only unlocked one is shown again.
  OmakeTable[0][2] = 0;
  ASSERT_TRUE(StartSlideshowChange());
  JoinSlideshowLoader();
  EXPECT_EQ(5, r.Width);
}
