// The background and screen-effect commands on a packed game of solid-colour pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "state/input_state.h"
#include "platform/clock.h"
#include "platform/png_io.h"
#include "platform/random.h"
#include "platform/window.h"
#include "scene/frame_update.h"
#include "scene/screen_effects.h"
#include "scene/transition.h"
#include "script/background_commands.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/movie_script.h"
#include "script/variables.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

// Blue, green, red of the solid pictures of Data00.odn.
struct Colour {
  // The members follow the byte order of the screen buffers, which Holds compares directly;
  // WriteSolid turns them round for the PNG.
  uint8_t b, g, r;
};
// The index is the picture number. Each picture has a different channel set, so a wrong picture or
// swapped channels cannot pass for the right one.
constexpr Colour kPictures[] = {{0, 0, 200}, {0, 180, 0}, {160, 0, 0}};
constexpr Colour kPicture8 = {250, 250, 250};

void WriteSolid(const std::string& path, Colour c) {
  std::vector<uint8_t> rgb(size_t(640) * 480 * 3);
  // PNG pixels are written red first, the reverse of the buffers, so picture 0 becomes 200, 0, 0
  // in the file and is expected as 0, 0, 200 after decoding.
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = c.r;
    rgb[i + 1] = c.g;
    rgb[i + 2] = c.b;
  }
  ASSERT_TRUE(WritePngRgb(path, 640, 480, rgb.data()));
}

ScriptArgs Args(std::initializer_list<int32_t> ints) {
  // Arguments that are not given stay 0, so Args({}) is an all-zero call. The list must not be
  // longer than the array in ScriptArgs, as the copy does not check.
  ScriptArgs a{};
  int i = 0;
  for (int32_t v : ints) a.a[i++] = v;
  return a;
}

// The packed game is built once for the suite because the tests only read it, while the scene, the
// working folder and the buffers are made anew for each test.
class UpdBackground : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    src_ = new TempDir;
    game_ = new TempDir;
    WriteTextFile(*src_ / "system.txt", "title = 背景\nresolution = 640x480\n");
    std::filesystem::create_directories(*src_ / "pictures/data00");
    std::filesystem::create_directories(*src_ / "pictures/data07");
    // The file name is the picture number that the script commands take, so i.png has to hold
    // kPictures[i].
    for (int i = 0; i < 3; ++i) WriteSolid(*src_ / ("pictures/data00/" + std::to_string(i) + ".png"), kPictures[i]);
    WriteSolid(*src_ / "pictures/data00/8.png", kPicture8);
    WriteSolid(*src_ / "pictures/data07/0.png", {128, 128, 128});
    PackFixture(src_->path(), game_->path());
  }
  static void TearDownTestSuite() {
    delete game_;
    delete src_;
  }
  void SetUp() override {
    // The scene comes first: it resets the engine, which would undo the globals set below, and it
    // fixes the 640 x 480 screen before the buffer sizes are asked for.
    scene_ = std::make_unique<SceneFixture>(640, 480);
    // Sleeps of this thread move the virtual clock.
    MarkMainThread();
    // The commands look for the archives from the working folder, so it has to be the packed game
    // before one of them runs.
    cwd_ = std::make_unique<ScopedWorkingFolder>(game_->path());
    read_.assign(ArchiveReadBufferSize(), 0);
    rule_.assign(ScreenBufferSize(), 0);
    // The engine keeps bare pointers into these vectors, so they must not be resized while a test
    // runs.
    ArchiveReadBuffer = read_.data();
    RuleMaskBuffer = rule_.data();
    // The scene has reset the engine; the script runs, the window is in front.
    ScriptRuns = 1;
    SetFocusOverride(1);
  }
  void TearDown() override {
    // -1 takes the override off again, so the forced focus does not reach other tests.
    SetFocusOverride(-1);
    // The vectors die with the fixture object, so the globals are cleared before they can dangle.
    ArchiveReadBuffer = nullptr;
    RuleMaskBuffer = nullptr;
    // Leaves the game folder now, since TearDownTestSuite deletes it after the last test.
    cwd_.reset();
    scene_.reset();
    ResetEngineForTest();
    FreeImageScratch();
  }
  // The whole buffer is one colour.
  static bool Holds(const uint8_t* buffer, Colour c) {
    // The bytes are taken in threes without row padding, and the buffer must hold at least
    // FrameBytes() of them.
    const size_t n = SceneFixture::FrameBytes();
    for (size_t i = 0; i < n; i += 3)
      if (buffer[i] != c.b || buffer[i + 1] != c.g || buffer[i + 2] != c.r) return false;
    return true;
  }
  static void Advance(uint32_t ms) { AdvanceVirtualClock(ms); }
  // Turns of the stepper until no transition is waited for (a bounded number).
  static void StepUntilIdle() {
    // 100 turns of 33 ms are 3.3 seconds of virtual time. A transition that does not end leaves
    // CurrentTransition set for the caller's checks to report, where an open loop would hang.
    for (int i = 0; i < 100 && CurrentTransition != 0; ++i) {
      Advance(33);
      StepTransition();
    }
  }

  // Shared by all tests of the suite, hence static; they are raw pointers so that
  // TearDownTestSuite decides when the folders go.
  static TempDir* src_;
  static TempDir* game_;
  std::unique_ptr<SceneFixture> scene_;
  std::unique_ptr<ScopedWorkingFolder> cwd_;
  std::vector<uint8_t> read_, rule_;
};
TempDir* UpdBackground::src_ = nullptr;
TempDir* UpdBackground::game_ = nullptr;

TEST_F(UpdBackground, SetBackGroundShowsAtOnceOrFadesIn) {
  // Speed 0 takes the direct path: the record is already at state 1 and level 255 when the command
  // returns, and the script is not held.
  EXPECT_EQ(CommandDone, Cmd_SetBackGround(Args({1, 0})));
  EXPECT_TRUE(Holds(BackGroundBuffer, kPictures[1]));
  EXPECT_EQ(1, TransitionTable[1].Id);
  EXPECT_EQ(1, TransitionTable[1].State);
  EXPECT_EQ(255, TransitionTable[1].Level);
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_EQ(0, CurrentTransition);

  // Speed 2 decodes the picture at once but starts its record at level 0 with rate 2800. The
  // script stands still until the stepper ends record 1.
  EXPECT_EQ(CommandDone, Cmd_SetBackGround(Args({2, 2})));
  EXPECT_TRUE(Holds(BackGroundBuffer, kPictures[2]));
  EXPECT_EQ(2, TransitionTable[1].State);
  EXPECT_EQ(2800, TransitionTable[1].Rate);
  EXPECT_EQ(0, TransitionTable[1].Level);
  EXPECT_EQ(1, CurrentTransition);
  EXPECT_EQ(0, ScriptRuns);
  // The fade in ends on the stepper once its level passes 255.
  Advance(1000);
  StepTransition();
  EXPECT_EQ(0, CurrentTransition);
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_EQ(255, TransitionTable[1].Level);
}

TEST_F(UpdBackground, ThePictureShownIsNotDecodedAgainExceptPicture8) {
  Cmd_SetBackGround(Args({1, 0}));
  // Picture 1 has no blue, so the 77 is a marker that any new decode would overwrite with 0.
  BackGroundBuffer[0] = 77;
  Cmd_SetBackGround(Args({1, 0}));
  EXPECT_EQ(77, BackGroundBuffer[0]);
  Cmd_SetBackGround(Args({8, 0}));
  BackGroundBuffer[0] = 77;
  Cmd_SetBackGround(Args({8, 0}));
  // Picture 8 was asked for twice in a row as well, but here the marker is gone, which proves the
  // second decode.
  EXPECT_TRUE(Holds(BackGroundBuffer, kPicture8));
  // A record number that is not the picture in the buffer does not stop the decode.
  Cmd_SetBackGround(Args({0, 0}));
  // The buffer holds picture 0 while the record claims 2. If the command trusted the record's Id,
  // it would skip the decode and leave picture 0 on screen.
  TransitionTable[1].Id = 2;
  Cmd_SetBackGround(Args({2, 0}));
  EXPECT_TRUE(Holds(BackGroundBuffer, kPictures[2]));
}

TEST_F(UpdBackground, EraseBackGroundFadesOutOrClearsAtOnce) {
  Cmd_SetBackGround(Args({1, 0}));
  EXPECT_EQ(CommandDone, Cmd_EraseBackGround(Args({0})));
  EXPECT_EQ(0, TransitionTable[1].State);
  EXPECT_EQ(0, TransitionTable[1].Level);
  EXPECT_EQ(0, TransitionTable[1].Id);
  EXPECT_EQ(1, ScriptRuns);
  Cmd_SetBackGround(Args({1, 0}));
  EXPECT_EQ(CommandDone, Cmd_EraseBackGround(Args({7})));
  // The slow way only starts here: state 4 is a fade out at the 6200 of speed 7, and the script
  // waits for record 1.
  EXPECT_EQ(4, TransitionTable[1].State);
  EXPECT_EQ(6200, TransitionTable[1].Rate);
  EXPECT_EQ(1, CurrentTransition);
  EXPECT_EQ(0, ScriptRuns);
}

TEST_F(UpdBackground, ChangeBackGroundAtSpeed0EndsOnTheNextStep) {
  Cmd_SetBackGround(Args({0, 0}));
  // Wipe 1 is asked for, but speed 0 overrides it: the record gets state 8, not the 0x10 of the
  // blinds, and BlindsMode stays 0.
  EXPECT_EQ(CommandDone, Cmd_ChangeBackGround(Args({1, 0, 1})));
  EXPECT_EQ(0, ScriptRuns);
  EXPECT_EQ(2, CurrentTransition);
  EXPECT_EQ(8, TransitionTable[2].State);
  EXPECT_TRUE(Holds(NextBackGroundBuffer, kPictures[1]));
  // Until the step the new picture waits in NextBackGroundBuffer and the old one is still the
  // background.
  EXPECT_TRUE(Holds(BackGroundBuffer, kPictures[0]));
  // The clock has not moved since the command, so the change ends on the step itself and not on
  // elapsed time.
  StepTransition();
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_EQ(0, CurrentTransition);
  EXPECT_TRUE(Holds(BackGroundBuffer, kPictures[1]));
  EXPECT_EQ(0, BlindsMode);
}

TEST_F(UpdBackground, ChangeBackGroundWipes) {
  struct Case {
    int wipe, speed;
    // Wipe 0 is the plain fade with the time-based rate 2800; wipes 1 to 3 get state 0x10, their
    // own number in BlindsMode and a small rate that depends on the speed.
    int32_t state, width, height, source_y, rate, blinds;
  } cases[] = {
      {0, 2, 8, 0, 0, 0, 2800, 0},
      {1, 1, 0x10, 32, 0, 480, 2, 1},
      {2, 3, 0x10, 0, 32, 0, 0, 2},
      {3, 2, 0x10, 0, 0, 0, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wipe);
    // Every case changes to picture 2, so the records of the case before are cleared first and the
    // script is set running again.
    SceneFixture::ClearRecords();
    ScriptRuns = 1;
    EXPECT_EQ(CommandDone, Cmd_ChangeBackGround(Args({2, c.speed, c.wipe})));
    const TransitionRecord& r = TransitionTable[2];
    EXPECT_EQ(c.state, r.State);
    EXPECT_EQ(c.rate, r.Rate);
    EXPECT_EQ(c.blinds, BlindsMode);
    // The plain fade has no strips, so the geometry and the level of 255 are checked for the
    // blinds only.
    if (c.wipe != 0) {
      EXPECT_EQ(c.width, r.Width);
      EXPECT_EQ(c.height, r.Height);
      EXPECT_EQ(c.source_y, r.SourceY);
      EXPECT_EQ(255, r.Level);
    }
    // The blinds run to their end and the new picture is the background.
    for (int i = 0; i < 200 && CurrentTransition != 0; ++i) {
      Advance(33);
      StepTransition();
    }
    EXPECT_EQ(0, CurrentTransition);
    EXPECT_EQ(1, ScriptRuns);
    EXPECT_TRUE(Holds(BackGroundBuffer, kPictures[2]));
  }
}

TEST_F(UpdBackground, AWipeUnderCtrlIsLeftOut) {
  Cmd_SetBackGround(Args({0, 0}));
  HoldCtrl(true);
  Cmd_ChangeBackGround(Args({1, 2, 1}));
  // The record still shows state 8, yet the new picture is already the background before any step.
  // Wipe 1 and speed 2 without Ctrl would have started blinds.
  EXPECT_EQ(8, TransitionTable[2].State);
  EXPECT_EQ(0, BlindsMode);
  EXPECT_TRUE(Holds(BackGroundBuffer, kPictures[1]));
}

TEST_F(UpdBackground, MaskedChangesAndUnknownModes) {
  Cmd_SetBackGround(Args({0, 0}));
  // Mode 9 is not known: it runs as mode 0.
  for (auto [mode, state] : {std::pair{0, 2}, {1, 4}, {2, 0x12}, {3, 0x14}, {4, 8}, {9, 2}, {-1, 2}}) {
    SCOPED_TRACE(mode);
    ScriptRuns = 1;
    // The arguments are the picture, a 0, the rate 12 that lands in record 27, and the mode that
    // selects the state word.
    EXPECT_EQ(CommandHalt, Cmd_EffectBackGround(Args({1, 0, 12, mode})));
    EXPECT_EQ(state, TransitionTable[27].State);
    EXPECT_EQ(12, TransitionTable[27].Rate);
    EXPECT_EQ(27, CurrentTransition);
    EXPECT_EQ(0, ScriptRuns);
    // The background record takes the new picture's number when the effect starts, before its
    // steps have ended.
    EXPECT_EQ(1, TransitionTable[1].Id);
    // The effect's steps end the change; nothing waits for ever.
    StepUntilIdle();
    EXPECT_EQ(1, ScriptRuns);
    EXPECT_EQ(0, CurrentTransition);
    EXPECT_TRUE(Holds(BackGroundBuffer, kPictures[1]));
    // Back to picture 0 at once, so the next mode again has two different pictures to change
    // between.
    Cmd_SetBackGround(Args({0, 0}));
  }
  // Fast: effects off.
  EffectsSimple = 1;
  ScriptRuns = 1;
  // With simple effects the picture is exchanged directly: the result is CommandDone, not
  // CommandHalt, and the script keeps running.
  EXPECT_EQ(CommandDone, Cmd_EffectBackGround(Args({2, 0, 12, 0})));
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_TRUE(Holds(BackGroundBuffer, kPictures[2]));
}

TEST_F(UpdBackground, RandomPickRules) {
  TransitionTable[1].Id = 5;
  // Filter 0 never picks the picture shown.
  for (int seed = 1; seed < 300; ++seed) {
    SeedRandom(uint32_t(seed));
    // Filter 0 takes three pictures from 4 on, which are 4, 5 and 6. With 5 on screen only 4 and 6
    // may come up, whatever the seed.
    const int32_t pick = PickRandomBackground(0, 4, 0, 3);
    EXPECT_GE(pick, 4);
    EXPECT_LE(pick, 6);
    EXPECT_NE(5, pick);
  }
  // A count of 0 or less picks nothing; a larger count is cut to 32.
  EXPECT_EQ(-1, PickRandomBackground(0, 0, 0, 0));
  EXPECT_EQ(-1, PickRandomBackground(0, 0, 0, -3));
  for (int seed = 1; seed < 100; ++seed) {
    SeedRandom(uint32_t(seed));
    // From 100 on, a count cut to 32 reaches 131 at most, so 1000 must not lead to a pick of 132
    // or more.
    EXPECT_LT(PickRandomBackground(0, 100, 0, 1000), 132);
  }
  // Flags: only set ones are candidates; none set, no pick.
  EXPECT_EQ(-1, PickRandomBackground(1, 10, 20, 5));
  // Flags 20 to 24 stand for pictures 10 to 14, so flag 23 is the fourth of them and leaves 10 + 3
  // = 13 as the single candidate.
  FlagTable[23] = 1;
  for (int seed = 1; seed < 50; ++seed) {
    SeedRandom(uint32_t(seed));
    EXPECT_EQ(13, PickRandomBackground(1, 10, 20, 5));
  }
  // Offsets past the flag table and banks past the unlock tables are not read.
  EXPECT_EQ(-1, PickRandomBackground(1, 0, 98, 10));
  EXPECT_EQ(-1, PickRandomBackground(9, 0, 0, 10));
  // Filter 3 reads bank 1 of the unlock table, two below the filter number. Entry 7 is set, so the
  // pick is 50 + 7 = 57.
  OmakeTable[1][7] = 1;
  SeedRandom(3);
  EXPECT_EQ(57, PickRandomBackground(3, 50, 0, 10));
}

TEST_F(UpdBackground, SetBGRandamWithoutCandidateChangesNothing) {
  Cmd_SetBackGround(Args({0, 0}));
  // No flag is set yet. The command still returns CommandHalt, but no transition starts and the
  // script is not stopped.
  EXPECT_EQ(CommandHalt, Cmd_SetBGRandam(Args({1, 0, 0, 3, 2})));
  EXPECT_EQ(0, CurrentTransition);
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_EQ(0, TransitionTable[1].Id);
  FlagTable[2] = 1;
  EXPECT_EQ(CommandHalt, Cmd_SetBGRandam(Args({1, 0, 0, 3, 2})));
  // Flag 2 makes picture 2 the single candidate, so the outcome does not depend on the random
  // seed. The background record takes the number while the picture still waits in the next buffer.
  EXPECT_EQ(2, TransitionTable[1].Id);
  EXPECT_EQ(8, TransitionTable[2].State);
  EXPECT_EQ(2800, TransitionTable[2].Rate);
  EXPECT_TRUE(Holds(NextBackGroundBuffer, kPictures[2]));
  // The change before was not stepped to its end, so the script is still held and has to be set
  // running by hand.
  ScriptRuns = 1;
  EXPECT_EQ(CommandDone, Cmd_SetBGRandam(Args({1, 0, 0, 3, 0})));
  EXPECT_EQ(255, TransitionTable[2].Rate);
}

TEST_F(UpdBackground, SlideshowsFillTheirRecord) {
  Cmd_SetBackGround(Args({1, 0}));
  EXPECT_EQ(CommandHalt, Cmd_ScreenBackGround(Args({1, 3, 0, 500, 0})));
  const TransitionRecord& r = TransitionTable[30];
  EXPECT_EQ(2, r.State);
  EXPECT_EQ(1, r.Id);
  EXPECT_EQ(3, r.X);
  EXPECT_EQ(1, r.Width);
  // The stored time is the given 500 plus 2000; EndingASlideshow relies on the same sum when it
  // waits 2100 for a hold of 100.
  EXPECT_EQ(2500, r.SourceX);
  EXPECT_EQ(-1, r.Rate);
  EXPECT_EQ(1, SlideshowRunning);
  EXPECT_TRUE(IsScreenEffectActive());
  EXPECT_TRUE(Holds(LayerImage1, kPictures[1]));
  // A slideshow runs beside the script: unlike a fade it does not hold it.
  EXPECT_EQ(1, ScriptRuns);

  // Unlocked pictures: none, then one (the random one needs two).
  EXPECT_EQ(CommandDone, Cmd_ScreenMaskBackGroundEx(Args({0, 3, 0, 10, 0, 900, 0, 5})));
  // The plain slideshow above left state 2, so a command that finds nothing unlocked also clears
  // the record.
  EXPECT_EQ(0, r.State);
  // Entry 11 lies among the three entries from 10 on that the commands below look at. One entry is
  // enough for the Ex command, while the random one needs entry 12 too.
  OmakeTable[0][11] = 1;
  EXPECT_EQ(CommandDone, Cmd_ScreenMaskBackGroundRnd(Args({0, 3, 0, 10, 0, 900, 1, 5})));
  EXPECT_EQ(0, r.State);
  EXPECT_EQ(CommandHalt, Cmd_ScreenMaskBackGroundEx(Args({0, 3, 0, 10, 0, 900, 1, 5})));
  EXPECT_EQ(0x110, r.State);
  // Here the hold time is stored as given, without the 2000 that Cmd_ScreenBackGround adds.
  EXPECT_EQ(900, r.SourceX);
  EXPECT_EQ(5, r.Rate);
  EXPECT_EQ(10, r.Height);
  OmakeTable[0][12] = 1;
  EXPECT_EQ(CommandHalt, Cmd_ScreenMaskBackGroundRnd(Args({0, 3, 0, 10, 0, 900, 0, 5})));
  EXPECT_EQ(0x200, r.State);
  // A bank outside the tables has nothing unlocked.
  EXPECT_EQ(CommandDone, Cmd_ScreenMaskBackGroundEx(Args({0, 3, 7, 10, 0, 900, 0, 5})));
}

TEST_F(UpdBackground, EndingASlideshow) {
  Cmd_ScreenBackGround(Args({0, 3, 0, 100, 2}));
  EXPECT_EQ(CommandHalt, Cmd_StopScreen(Args({})));
  // Stopping clears the running flag but leaves the record in state 2, so the picture's record
  // outlives the stop; Cmd_EraseScreen below clears the record.
  EXPECT_EQ(0, SlideshowRunning);
  EXPECT_EQ(2, TransitionTable[30].State);
  // Nothing runs: the wait ends at once.
  EXPECT_EQ(CommandHalt, Cmd_WaitScreen(Args({})));
  Cmd_ScreenBackGround(Args({0, 3, 0, 100, 2}));
  // Set by hand so that the check after the wait can prove that record 29 is cleared together with
  // record 30.
  TransitionTable[29].State = 1;
  const uint32_t before = NowMs();
  // The wait runs until the next change, a hold time later.
  EXPECT_EQ(CommandHalt, Cmd_WaitScreen(Args({})));
  // The hold of 100 plus 2000 has to pass. This is virtual time, moved by the sleeps of the wait
  // itself, and the unsigned difference stays right if the counter wraps.
  EXPECT_GE(int32_t(NowMs() - before), 2100);
  EXPECT_EQ(0, TransitionTable[30].State);
  EXPECT_EQ(0, TransitionTable[29].State);
  Cmd_ScreenBackGround(Args({0, 3, 0, 100, 2}));
  EXPECT_EQ(CommandHalt, Cmd_EraseScreen(Args({})));
  EXPECT_EQ(0, TransitionTable[30].State);
}

TEST_F(UpdBackground, ClosingTheWindowDuringAWaitForTheSlideshowAsks) {
  Cmd_ScreenBackGround(Args({0, 3, 0, 100, 2}));
  TransitionRecord& slideshow = TransitionTable[30];
  ASSERT_NE(0, slideshow.State);
  // A click queued before the close stays for the turns after the wait.
  PlatformEvent click;
  click.type = EventType::LeftDown;
  // The click goes in ahead of the close, so the wait has to get past it to see the close without
  // losing it.
  InjectEvent(click);
  PlatformEvent close;
  close.type = EventType::Close;
  InjectEvent(close);
  const uint32_t before = NowMs();
  EXPECT_EQ(CommandHalt, Cmd_WaitScreen(Args({})));
  // The close asks first; the wait runs on to the slideshow's end behind the box.
  EXPECT_GE(int32_t(NowMs() - before), 0);
  EXPECT_EQ(0, AtomicLoad(QuitRequested));
  EXPECT_EQ(ConfirmBoxKind, 2);
  EXPECT_EQ(GameMode, kModeConfirm);
  PlatformEvent got;
  // The click is still the first event in the queue and nothing follows it, so the wait took out
  // the close and left the rest.
  ASSERT_TRUE(PollEvent(&got));
  EXPECT_EQ(EventType::LeftDown, got.type);
  EXPECT_FALSE(PollEvent(&got));
  // The flag is global, so it is put back to 0 for the tests that follow, even if the check above
  // failed.
  AtomicStore(QuitRequested, int32_t(0));
}

TEST_F(UpdBackground, ScrollBackGroundSidesAndSteps) {
  struct Case {
    // Sides 0 to 3 give levels 1 to 4 and put the screen's width or height into X, Width, Height
    // or Y in that order. Sides 7 and -2 run as side 0, and steps of 0 or less become 1.
    int side, step;
    int32_t level, x, y, width, height, rate;
  } cases[] = {
      {0, 4, 1, 640, 0, 0, 0, 4}, {1, 4, 2, 0, 0, 640, 0, 4}, {2, 4, 3, 0, 0, 0, 480, 4},
      {3, 4, 4, 0, 480, 0, 0, 4}, {7, 0, 1, 640, 0, 0, 0, 1}, {-2, -5, 1, 640, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    SceneFixture::ClearRecords();
    EXPECT_EQ(CommandHalt, Cmd_ScrollBackGround(Args({2, c.side, c.step})));
    const TransitionRecord& r = TransitionTable[2];
    // Two records work together: record 1 carries the scroll state and is the one waited for,
    // while record 2 holds the geometry and the step.
    EXPECT_EQ(0x20000, TransitionTable[1].State);
    EXPECT_EQ(c.level, r.Level);
    EXPECT_EQ(c.x, r.X);
    EXPECT_EQ(c.y, r.Y);
    EXPECT_EQ(c.width, r.Width);
    EXPECT_EQ(c.height, r.Height);
    EXPECT_EQ(c.rate, r.Rate);
    EXPECT_EQ(1, CurrentTransition);
    EXPECT_EQ(0, ScriptRuns);
  }
  SkipFlag = 1;
  ScriptRuns = 1;
  // While skipping there is no scroll: the picture is the background when the command returns.
  EXPECT_EQ(CommandDone, Cmd_ScrollBackGround(Args({1, 0, 4})));
  EXPECT_TRUE(Holds(BackGroundBuffer, kPictures[1]));
  EXPECT_EQ(1, ScriptRuns);
}

TEST_F(UpdBackground, FadeOutAndBackIn) {
  Cmd_SetBackGround(Args({0, 0}));
  // Without a fade FadeIN lets the script go on.
  ScriptRuns = 0;
  EXPECT_EQ(CommandDone, Cmd_FadeIN(Args({2})));
  // The script was stopped by hand before the call, so this shows that FadeIN itself releases it.
  // Otherwise a script without a fade would stand still.
  EXPECT_EQ(1, ScriptRuns);

  EXPECT_EQ(CommandDone, Cmd_FadeOUT(Args({2, 5, 0, 0})));
  TransitionRecord& fade = TransitionTable[10];
  EXPECT_EQ(2, fade.State);
  EXPECT_EQ(8000, fade.Rate);
  EXPECT_EQ(10, CurrentTransition);
  EXPECT_EQ(0, ScriptRuns);
  // The fade picture is decoded into the next buffer, which leaves the background itself alone.
  EXPECT_TRUE(Holds(NextBackGroundBuffer, kPictures[2]));
  Advance(1000);
  StepTransition();
  // State 1 at level 255 means fully faded out. The record keeps it until FadeIN, though the
  // script already runs on.
  EXPECT_EQ(1, fade.State);
  EXPECT_EQ(255, fade.Level);
  EXPECT_EQ(1, ScriptRuns);
  // Already faded out: nothing happens.
  NextBackGroundBuffer[0] = 9;
  EXPECT_EQ(CommandDone, Cmd_FadeOUT(Args({1, 2, 0, 0})));
  // The 9 is a marker: decoding picture 1 would have overwritten it with 0, so the second fade out
  // did not even load its picture.
  EXPECT_EQ(9, NextBackGroundBuffer[0]);
  EXPECT_EQ(0, CurrentTransition);

  EXPECT_EQ(CommandDone, Cmd_FadeIN(Args({9})));
  EXPECT_EQ(4, fade.State);
  EXPECT_EQ(6200, fade.Rate);
  EXPECT_EQ(10, CurrentTransition);
  Advance(1000);
  StepTransition();
  EXPECT_EQ(0, fade.State);
  EXPECT_EQ(0, fade.Level);
  EXPECT_EQ(1, ScriptRuns);

  // The picture shown as the fade picture: at once.
  EXPECT_EQ(CommandDone, Cmd_FadeOUT(Args({0, 3, 0, 0})));
  EXPECT_EQ(1, fade.State);
  // Picture 0 is already the background, so even speed 3 starts no transition and nothing has to
  // be waited for.
  EXPECT_EQ(0, CurrentTransition);
}

TEST_F(UpdBackground, FadeOutWithBlindsKeepsItsPictureForFadeIn) {
  for (int wipe : {1, 2}) {
    SCOPED_TRACE(wipe);
    // Without this the second round could meet a screen that is still faded, where FadeOUT does
    // nothing.
    SceneFixture::ClearRecords();
    ScriptRuns = 1;
    EXPECT_EQ(CommandDone, Cmd_FadeOUT(Args({1, 4, wipe, 0})));
    TransitionRecord& fade = TransitionTable[10];
    EXPECT_EQ(0x10, fade.State);
    EXPECT_EQ(wipe, BlindsMode);
    EXPECT_EQ(2, fade.Rate);
    for (int i = 0; i < 200 && CurrentTransition != 0; ++i) {
      Advance(33);
      StepTransition();
    }
    EXPECT_EQ(0, CurrentTransition);
    // The blinds state 0x10 turns into the same state 1 that a plain fade out ends in, so FadeIN
    // needs no special case for it.
    EXPECT_EQ(1, fade.State);
    EXPECT_EQ(255, fade.Level);
    EXPECT_EQ(CommandDone, Cmd_FadeIN(Args({0})));
    EXPECT_EQ(0, fade.State);
  }
}

TEST_F(UpdBackground, PatternFades) {
  Cmd_SetBackGround(Args({0, 0}));
  EXPECT_EQ(CommandHalt, Cmd_EffectFadeOut(Args({1, 0, 20, 3})));
  // The pattern lives in record 10 of the overlay table and the picture number in record 10 of the
  // plain table; mode 3 gives 0x14, as it does for Cmd_EffectBackGround.
  EXPECT_EQ(0x14, OverlayTransitionTable[10].State);
  EXPECT_EQ(20, OverlayTransitionTable[10].Rate);
  EXPECT_EQ(1, TransitionTable[10].Id);
  EXPECT_EQ(10, CurrentTransition);
  StepUntilIdle();
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_EQ(1, TransitionTable[10].State);
  // Already faded: nothing.
  EXPECT_EQ(CommandDone, Cmd_EffectFadeOut(Args({1, 0, 20, 3})));
  EXPECT_EQ(CommandHalt, Cmd_EffectFadeIn(Args({0, 20, 7})));
  EXPECT_EQ(0x200, OverlayTransitionTable[10].State);
  // The plain record is cleared as soon as the fade in starts; the overlay record alone carries it
  // to its end.
  EXPECT_EQ(0, TransitionTable[10].State);
  StepUntilIdle();
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_EQ(0, CurrentTransition);
  // Under Ctrl with a mode below 3 both are at once.
  HoldCtrl(true);
  // The picture differs from the one faded to before, but mode 1 under Ctrl goes straight to state
  // 1 and level 255 without using the overlay.
  EXPECT_EQ(CommandDone, Cmd_EffectFadeOut(Args({2, 0, 20, 1})));
  EXPECT_EQ(1, TransitionTable[10].State);
  EXPECT_EQ(255, TransitionTable[10].Level);
  EXPECT_EQ(CommandDone, Cmd_EffectFadeIn(Args({0, 20, 2})));
  EXPECT_EQ(0, TransitionTable[10].State);
  EXPECT_EQ(0, OverlayTransitionTable[10].State);
}

TEST_F(UpdBackground, SetEffectUnderCtrlIsDroppedUnlessSkippingIsForbidden) {
  EXPECT_EQ(CommandDone, Cmd_SetEffect(Args({2, 1, 500})));
  const TransitionRecord& r = TransitionTable[12];
  // The effect number shifts the state word: effect 0 gives 0x1000000, as checked below, and
  // effect 2 gives that shifted left by two, 0x4000000.
  EXPECT_EQ(0x4000000, r.State);
  EXPECT_EQ(8, r.X);
  EXPECT_EQ(500, r.Y);
  // Level holds the start time here. The virtual clock stands still between the command and this
  // check, so the two values are equal.
  EXPECT_EQ(int32_t(NowMs()), r.Level);
  EXPECT_EQ(12, CurrentTransition);
  EXPECT_EQ(0, ScriptRuns);
  ScriptRuns = 1;
  HoldCtrl(true);
  EXPECT_EQ(CommandDone, Cmd_SetEffect(Args({0, 0, 500})));
  // The effect started above was still in the record, so the dropped command also ends what was
  // running there.
  EXPECT_EQ(0, r.State);
  EXPECT_EQ(0, CurrentTransition);
  EXPECT_EQ(1, ScriptRuns);
  // SkipForbidden outweighs the held Ctrl key: the same call now starts its effect and holds the
  // script.
  SkipForbidden = 1;
  EXPECT_EQ(CommandDone, Cmd_SetEffect(Args({0, 0, 500})));
  EXPECT_EQ(0x1000000, r.State);
  EXPECT_EQ(0, ScriptRuns);
}

TEST_F(UpdBackground, SetWaitWaitsUnlessSkipping) {
  SkipFlag = 1;
  EXPECT_EQ(CommandDone, Cmd_SetWait(Args({500, 0})));
  EXPECT_EQ(0, CurrentTransition);
  EXPECT_EQ(0, GameMode);
  SkipFlag = 0;
  EXPECT_EQ(CommandDone, Cmd_SetWait(Args({500, 2})));
  EXPECT_EQ(kModeWait, GameMode);
  // The mode before the wait is saved here, because the end of the wait has to put it back.
  EXPECT_EQ(0, PreviousGameMode);
  EXPECT_EQ(2, ClickWaitCount);
  EXPECT_EQ(0, ScriptRuns);
  // 400 of the 500 ms leave the script held; the 200 that follow bring the total to 600, and the
  // next step ends the wait.
  Advance(400);
  StepTransition();
  EXPECT_EQ(0, ScriptRuns);
  Advance(200);
  StepTransition();
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_EQ(0, GameMode);
}

TEST_F(UpdBackground, NegaEffectAtOnceAndStepped) {
  // Mask 0 and speed 0: mode 1 on, every other mode off.
  for (int mode = 0; mode <= 5; ++mode) {
    SCOPED_TRACE(mode);
    ScriptRuns = 1;
    EXPECT_EQ(CommandHalt, Cmd_SetNegaEffect(Args({mode, 0, 0})));
    // Speed 0 settles the state inside the command, so modes 3 and 5, which turn the effect on
    // below, leave it off here.
    EXPECT_EQ(mode == 1 ? 1 : 0, NegaState);
    EXPECT_EQ(mode == 1 ? 255 : 0, NegaLevel);
    EXPECT_EQ(1, ScriptRuns);
  }
  EXPECT_EQ(CommandPageEnd, Cmd_SetNegaEffect(Args({3, 0, 2})));
  EXPECT_EQ(8, NegaState);
  EXPECT_EQ(2800, NegaStep);
  EXPECT_EQ(0, ScriptRuns);
  // This effect is moved by UpdateEffects, not by StepTransition, and it is UpdateEffects that
  // lets the script run again.
  UpdateEffects();
  EXPECT_EQ(1, NegaState);
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_EQ(CommandPageEnd, Cmd_SetNegaEffect(Args({4, 0, 9})));
  EXPECT_EQ(6200, NegaStep);
  UpdateEffects();
  EXPECT_EQ(0, NegaState);
  // Skip mode: the end state at once.
  SkipFlag = 1;
  EXPECT_EQ(CommandDone, Cmd_SetNegaEffect(Args({5, 0, 2})));
  // Mode 5 at speed 2 ends switched on when skipped, in contrast to the same mode at speed 0
  // above.
  EXPECT_EQ(1, NegaState);
  EXPECT_EQ(255, NegaLevel);
  // An unknown mode does nothing and does not wait.
  SkipFlag = 0;
  ScriptRuns = 1;
  EXPECT_EQ(CommandDone, Cmd_SetNegaEffect(Args({8, 0, 2})));
  EXPECT_EQ(1, ScriptRuns);
}

TEST_F(UpdBackground, RenderToBackGroundFillsTheBand) {
  EXPECT_EQ(CommandHalt, Cmd_RenderToBackGround(Args({2, 0, 8, 16, 64, 32})));
  // The band is record 5 of the overlay table. X and Y take the third and fourth argument, SourceX
  // and SourceY the last two.
  const TransitionRecord& band = OverlayTransitionTable[5];
  EXPECT_EQ(1, band.State);
  EXPECT_EQ(255, band.Level);
  EXPECT_EQ(255, band.Rate);
  EXPECT_EQ(8, band.X);
  EXPECT_EQ(16, band.Y);
  EXPECT_EQ(64, band.SourceX);
  EXPECT_EQ(32, band.SourceY);
  // The command holds the script although the band's level is already 255.
  EXPECT_EQ(0, ScriptRuns);
}

TEST_F(UpdBackground, ChangeMenuVariantsWithoutAChoice) {
  Cmd_SetBackGround(Args({1, 0}));
  // No change-menu picture: nothing is decoded, the group is recorded.
  EXPECT_EQ(CommandDone, Cmd_SetCnBackGround(Args({6, 0})));
  // The record takes the group number 6 although the buffer still shows picture 1, so here the Id
  // does not tell what is on screen.
  EXPECT_EQ(6, TransitionTable[1].Id);
  EXPECT_TRUE(Holds(BackGroundBuffer, kPictures[1]));
  EXPECT_EQ(CommandDone, Cmd_EraseCnBackGround(Args({})));
  EXPECT_EQ(0, TransitionTable[1].Id);
  // Simple effects lead the masked variant down its direct path, which records group 4 and
  // finishes without a transition.
  EffectsSimple = 1;
  EXPECT_EQ(CommandDone, Cmd_EffectCnBackGround(Args({4, 0, 10, 0})));
  EXPECT_EQ(4, TransitionTable[1].Id);
  EXPECT_TRUE(Holds(BackGroundBuffer, kPictures[1]));
}

}  // namespace
