// The parts and animation commands on a packed game: object parts in data05.odn, a free
// part in data08.odn, a list of object names and the frame definitions of a slot.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/post_effects.h"
#include "core/screen_buffers.h"
#include "platform/clock.h"
#include "platform/png_io.h"
#include "platform/random.h"
#include "scene/anime_slots.h"
#include "scene/frame_update.h"
#include "scene/transition.h"
#include "script/commands.h"
#include "script/executor.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

using F = SceneFixture;

ScriptArgs Args(std::initializer_list<int32_t> ints, const char* s0 = "") {
  ScriptArgs a{};
  int i = 0;
  for (int32_t v : ints) a.a[i++] = v;
  std::strncpy(a.s[0], s0, sizeof a.s[0] - 1);
  return a;
}

// A solid picture with alpha: red channel `v`, opaque.
void WriteSolidRgba(const std::string& path, int w, int h, uint8_t v) {
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = v;
    rgba[i + 1] = 0;
    rgba[i + 2] = 0;
    rgba[i + 3] = 255;
  }
  ASSERT_TRUE(WritePngRgba(path, w, h, rgba.data()));
}

class ScrParts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    src_ = new TempDir;
    game_ = new TempDir;
    WriteTextFile(*src_ / "system.txt", "title = パーツ\nresolution = 640x480\n");
    for (const char* d : {"pictures/data05", "pictures/data08", "pictures/data00", "lists", "definitions"})
      std::filesystem::create_directories(*src_ / d);
    for (int i = 0; i < 4; ++i)
      WriteSolidRgba(*src_ / ("pictures/data05/" + std::to_string(i) + ".png"), 16, 8, uint8_t(100 + 40 * i));
    WriteSolidRgba(*src_ / "pictures/data08/0.png", 16, 8, 90);
    std::vector<uint8_t> rgb(size_t(640) * 480 * 3, 33);
    ASSERT_TRUE(WritePngRgb(*src_ / "pictures/data00/0.png", 640, 480, rgb.data()));
    WriteTextFile(*src_ / "lists/data05.txt", "star\nmoon\ncloud\nflower\n");
    // Slot frames: x, y, width, height, source x, source y, duration, frame.
    WriteTextFile(*src_ / "definitions/0000.txt",
                  "Four frames of 100 ms.\n%SetFrame(8,8,16,8,0,0,100,0);\n%SetFrame(8,8,16,8,16,0,100,1);\n"
                  "%SetFrame(8,8,16,8,32,0,100,2);\n%SetFrame(8,8,16,8,48,0,100,3);\n"
                  "%SetFile(7,50,4);\n$");
    PackFixture(src_->path(), game_->path());
  }
  static void TearDownTestSuite() {
    delete game_;
    delete src_;
  }
  void SetUp() override {
    scene_ = std::make_unique<F>(640, 480);
    MarkMainThread();
    cwd_ = std::make_unique<ScopedWorkingFolder>(game_->path());
    read_.assign(ArchiveReadBufferSize(), 0);
    ArchiveReadBuffer = read_.data();
    ScriptRuns = 1;
  }
  void TearDown() override {
    ArchiveReadBuffer = nullptr;
    cwd_.reset();
    scene_.reset();
    FreeImageScratch();
  }
  static void Turn(uint32_t ms) {
    AdvanceVirtualClock(ms);
    StepTransition();
  }
  static TempDir* src_;
  static TempDir* game_;
  std::unique_ptr<F> scene_;
  std::unique_ptr<ScopedWorkingFolder> cwd_;
  std::vector<uint8_t> read_;
};
TempDir* ScrParts::src_ = nullptr;
TempDir* ScrParts::game_ = nullptr;

}  // namespace

TEST_F(ScrParts, TheFreePartShowsFadesAndHides) {
  const TransitionRecord& r = OverlayTransitionTable[kOvlFreeParts];
  // Without a free space nothing is decoded, and nothing breaks.
  EXPECT_EQ(CommandDone, Cmd_SetFreeParts(Args({0, 8, 4, 16, 8, 0, 0, 0})));
  EXPECT_EQ(nullptr, FreeSpaceImage);
  EXPECT_EQ(CommandHalt, Cmd_CreateFreeSpace(Args({16, 8})));
  EXPECT_EQ(16, r.SourceX);
  EXPECT_EQ(8, r.SourceY);
  ASSERT_NE(nullptr, FreeSpaceImage);
  // Speed 0: shown at once, the script goes on as it was.
  CurrentTransition = 0;
  EXPECT_EQ(CommandDone, Cmd_SetFreeParts(Args({0, 8, 4, 16, 8, 0, 0, 0})));
  EXPECT_EQ(1, r.State);
  EXPECT_EQ(255, r.Level);
  EXPECT_EQ(0, CurrentTransition);
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_EQ(0, FreeSpaceImage[0]);
  EXPECT_EQ(90, FreeSpaceImage[2]);
  EXPECT_EQ(255, FreeSpaceMask[0]);
  // A fade in waits for transition 100.
  EXPECT_EQ(CommandDone, Cmd_SetFreeParts(Args({0, 8, 4, 16, 8, 0, 0, 2})));
  EXPECT_EQ(2, r.State);
  EXPECT_EQ(2800, r.Rate);
  EXPECT_EQ(kFreePartsTransition, CurrentTransition);
  EXPECT_EQ(0, ScriptRuns);
  AdvanceVirtualClock(500);
  StepFreePartsTransition();
  EXPECT_EQ(140, r.Level);
  AdvanceVirtualClock(500);
  StepFreePartsTransition();
  EXPECT_EQ(1, r.State);
  EXPECT_EQ(1, ScriptRuns);
  // Erased with a fade, then at once.
  EXPECT_EQ(CommandDone, Cmd_EraseFreeParts(Args({3})));
  EXPECT_EQ(4, r.State);
  EXPECT_EQ(0, r.Id);
  AdvanceVirtualClock(1000);
  StepFreePartsTransition();
  EXPECT_EQ(0, r.State);
  EXPECT_EQ(1, ScriptRuns);
  Cmd_SetFreeParts(Args({0, 8, 4, 16, 8, 0, 0, 0}));
  EXPECT_EQ(CommandDone, Cmd_EraseFreeParts(Args({0})));
  EXPECT_EQ(0, r.State);
  EXPECT_EQ(0, r.Level);
  EXPECT_EQ(1, ScriptRuns);
  // The fast-forward's form: one row higher, shown at once.
  FastSetFreeParts(Args({0, 8, 4, 16, 8, 0, 0, 3}));
  EXPECT_EQ(3, r.Y);
  EXPECT_EQ(1, r.State);
  FastEraseFreeParts(Args({}));
  EXPECT_EQ(0, r.State);
}

TEST_F(ScrParts, ObjectPartsByNumberAndByName) {
  const TransitionRecord& part = TransitionTable[kRecObjectPart];
  struct Case {
    int32_t flag, depth, state;
  };
  for (const Case c : {Case{0, 0, 0x1000001}, {0, 1, 0x2000001}, {1, 2, 0x14000001}, {0, 9, 0x1000001}}) {
    SCOPED_TRACE(c.depth);
    ScriptRuns = 1;
    EXPECT_EQ(CommandHalt, Cmd_SetObjParts(Args({1, 40, 30, 16, 8, 0, 0, 0, c.flag, c.depth})));
    EXPECT_EQ(c.state, part.State);
    EXPECT_EQ(255, part.Level);
    EXPECT_EQ(0, CurrentTransition);
    EXPECT_EQ(1, ScriptRuns);
    EXPECT_EQ(1, part.Id);
  }
  ASSERT_NE(nullptr, ObjectPartImage);
  EXPECT_EQ(140, ObjectPartImage[2]);
  // The name on line 3 of data05.lst is entry 3.
  EXPECT_EQ(CommandHalt, Cmd_SetObjPartsLst(Args({40, 30, 16, 8, 0, 0, 0, 0, 0}, "flower")));
  EXPECT_EQ(3, part.Id);
  EXPECT_EQ(220, ObjectPartImage[2]);
  // An unknown name changes nothing.
  EXPECT_EQ(CommandHalt, Cmd_SetObjPartsLst(Args({1, 1, 16, 8, 0, 0, 0, 0, 0}, "sea")));
  EXPECT_EQ(3, part.Id);
  EXPECT_EQ(40, part.X);
  // A picture past the archive leaves the new pictures empty.
  Cmd_SetObjParts(Args({77, 40, 30, 16, 8, 0, 0, 0, 0, 0}));
  EXPECT_EQ(0, ObjectPartImage[2]);
  Cmd_SetObjParts(Args({-1503, 40, 30, 16, 8, 0, 0, 0, 0, 0}));
  EXPECT_EQ(0, ObjectPartImage[2]);
  // A size of 0 allocates and draws nothing, and nothing waits.
  EXPECT_EQ(CommandHalt, Cmd_SetObjParts(Args({1, 40, 30, 0, 8, 0, 0, 2, 0, 0})));
  EXPECT_EQ(nullptr, ObjectPartImage);
  EXPECT_EQ(0, part.State);
  EXPECT_EQ(0, CurrentTransition);
}

TEST_F(ScrParts, ObjectPartsFadeMoveAndErase) {
  const TransitionRecord& part = TransitionTable[kRecObjectPart];
  const TransitionRecord& step = TransitionTable[kRecObjectPartStep];
  EXPECT_EQ(CommandHalt, Cmd_SetObjParts(Args({0, 40, 30, 16, 8, 0, 0, 2, 0, 0})));
  EXPECT_EQ(kRecObjectPartStep, CurrentTransition);
  EXPECT_EQ(0, ScriptRuns);
  EXPECT_EQ(0x2000, step.State);
  Turn(500);
  EXPECT_EQ(140, part.Level);
  Turn(500);
  EXPECT_EQ(255, part.Level);
  EXPECT_EQ(1, ScriptRuns);
  // A move of 4 and 2 pixels a turn to (52, 26).
  EXPECT_EQ(CommandHalt, Cmd_MoveObjParts(Args({52, 26, 4, 2})));
  EXPECT_EQ(0, ScriptRuns);
  Turn(33);
  EXPECT_EQ(44, part.X);
  EXPECT_EQ(28, part.Y);
  Turn(33);
  Turn(33);
  EXPECT_EQ(52, part.X);
  EXPECT_EQ(26, part.Y);
  EXPECT_EQ(1, ScriptRuns);
  // A step of 0 or less arrives at once.
  Cmd_MoveObjParts(Args({0, 0, 0, -4}));
  Turn(33);
  EXPECT_EQ(0, part.X);
  EXPECT_EQ(0, part.Y);
  EXPECT_EQ(1, ScriptRuns);
  // Faded out, then hidden.
  EXPECT_EQ(CommandHalt, Cmd_EraseObjParts(Args({1})));
  EXPECT_EQ(0, part.Id);
  Turn(1000);
  EXPECT_LT(part.Level, 255);
  EXPECT_NE(0, part.State);
  Turn(1000);
  EXPECT_EQ(0, part.State);
  EXPECT_EQ(1, ScriptRuns);
  // At speed 0 at once.
  Cmd_SetObjParts(Args({0, 40, 30, 16, 8, 0, 0, 0, 0, 0}));
  EXPECT_EQ(CommandDone, Cmd_EraseObjParts(Args({0})));
  EXPECT_EQ(0, part.State);
  EXPECT_EQ(0, CurrentTransition);
  EXPECT_EQ(1, ScriptRuns);
}

TEST_F(ScrParts, AnimationSlotsLoadStartStepAndStop) {
  EXPECT_EQ(CommandDone, Cmd_LoadAnimeFile(Args({0, 1, 3})));
  const AnimeObjectRecord& s = AnimeObject[1];
  EXPECT_EQ(0, s.Mode);
  EXPECT_EQ(3, s.LastIndex);
  EXPECT_EQ(16, s.Frames[1].SourceX);
  EXPECT_EQ(100, s.Frames[3].Duration);
  EXPECT_EQ(7, s.Frames[4].RawFrame);
  EXPECT_EQ(50, s.Frames[4].Duration);
  // A looping slot shows frames 0, 1, 2, 3, 0.
  EXPECT_EQ(CommandHalt, Cmd_StartAnime(Args({1, 1, 0})));
  EXPECT_EQ(1, s.Mode);
  EXPECT_EQ(1, TransitionTable[kRecAnimeSlots].State);
  std::vector<int> shown{s.Current};
  for (int i = 0; i < 4; ++i) {
    AdvanceVirtualClock(100);
    TickAnimeObjects();
    shown.push_back(s.Current);
  }
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 0}), shown);
  // Not yet due: the frame stays.
  AdvanceVirtualClock(99);
  TickAnimeObjects();
  EXPECT_EQ(0, s.Current);
  // Modes by the play and disk arguments.
  for (auto [play, disk, mode] : {std::tuple{1, 0, 1}, {0, 0, 2}, {5, 0, 8}, {1, 1, 0x100}, {0, 1, 0x200},
                                  {2500, 1, 0x800}}) {
    Cmd_StartAnime(Args({1, play, disk}));
    EXPECT_EQ(mode, s.Mode);
    EXPECT_EQ(play, s.Hold);
  }
  // The first disk frame comes from Data00.odn.
  EXPECT_EQ(33, WorkBuffer[0]);
  // Mode 8 stands still.
  Cmd_StartAnime(Args({1, 5, 0}));
  AdvanceVirtualClock(1000);
  TickAnimeObjects();
  EXPECT_EQ(0, s.Current);
  // Slots outside 0-4 do nothing; a last index is held to 0-31.
  EXPECT_EQ(CommandDone, Cmd_LoadAnimeFile(Args({0, 5, 3})));
  EXPECT_EQ(CommandHalt, Cmd_StartAnime(Args({-1, 1, 0})));
  Cmd_LoadAnimeFile(Args({0, 2, 99}));
  EXPECT_EQ(31, AnimeObject[2].LastIndex);
  EXPECT_EQ(CommandHalt, Cmd_StopAnime(Args({1})));
  EXPECT_EQ(0, s.Mode);
  EXPECT_EQ(0, s.Frames[1].SourceX);
  // LoadAnimeBuffer keeps its picture apart from record 11.
  TransitionTable[kRecAnimeSlots].Id = 6;
  EXPECT_EQ(CommandDone, Cmd_LoadAnimeBuffer(Args({0})));
  EXPECT_EQ(0, AnimeBufferPicture);
  EXPECT_EQ(6, TransitionTable[kRecAnimeSlots].Id);
}

TEST_F(ScrParts, APlayOnceSlotHoldsAtRandom) {
  AnimeObjectRecord& s = AnimeObject[0];
  s = AnimeObjectRecord{};
  s.LastIndex = 1;
  s.Frames[0].Duration = s.Frames[1].Duration = 10;
  s.Mode = 2;
  s.LastChange = int32_t(NowMs());
  for (uint32_t seed = 1; seed < 40; ++seed) {
    SeedRandom(seed);
    for (int i = 0; i < 2; ++i) {
      AdvanceVirtualClock(10);
      TickAnimeObjects();
    }
    ASSERT_EQ(4, s.Mode);
    EXPECT_GE(s.Hold, 32);
    EXPECT_LE(s.Hold, 3032);
    EXPECT_EQ(0, s.Current);
    AdvanceVirtualClock(uint32_t(s.Hold) - 1);
    TickAnimeObjects();
    EXPECT_EQ(4, s.Mode);
    AdvanceVirtualClock(1);
    TickAnimeObjects();
    EXPECT_EQ(2, s.Mode);
  }
}

TEST_F(ScrParts, ALoadedGameGetsItsPartPicturesBack) {
  Cmd_CreateFreeSpace(Args({16, 8}));
  Cmd_SetFreeParts(Args({0, 8, 4, 16, 8, 0, 0, 0}));
  Cmd_SetObjParts(Args({2, 40, 30, 16, 8, 0, 0, 0, 0, 0}));
  // As a load leaves it: the records restored, the pictures gone.
  FreePartPictures();
  RestorePartPictures();
  ASSERT_NE(nullptr, ObjectPartImage);
  EXPECT_EQ(16, ObjectPartWidth);
  EXPECT_EQ(180, ObjectPartImage[2]);
  ASSERT_NE(nullptr, FreeSpaceImage);
  EXPECT_EQ(16, FreeSpaceWidth);
  EXPECT_EQ(90, FreeSpaceImage[2]);
  // A saved size that cannot be allocated hides the part.
  TransitionTable[kRecObjectPart].SourceX = -3;
  RestorePartPictures();
  EXPECT_EQ(nullptr, ObjectPartImage);
  EXPECT_EQ(0, TransitionTable[kRecObjectPart].State);
}

TEST_F(ScrParts, TheOtherPartsCommands) {
  GameMode = kModeSystemRun;
  EXPECT_EQ(CommandHalt, Cmd_StartPatrsEffect(Args({3})));
  EXPECT_EQ(1, TransitionTable[kRecScreenObjects].State);
  EXPECT_EQ(3, TransitionTable[kRecScreenObjects].Rate);
  EXPECT_EQ(kModePartsEffect, GameMode);
  EXPECT_EQ(0, ScriptRuns);
  EXPECT_EQ(CommandHalt, Cmd_StartObjectAnime(Args({})));
  EXPECT_EQ(1, TransitionTable[kRecObjectAnime].State);
  TransitionTable[kRecHoverHighlight] = {0, 0, 0, 0, 0, 0, 200, 0, 1, 0};
  EXPECT_EQ(CommandDone, Cmd_EraseRoll(Args({})));
  EXPECT_EQ(0, TransitionTable[kRecHoverHighlight].State);
  EXPECT_EQ(0, TransitionTable[kRecHoverHighlight].Level);
  EXPECT_EQ(CommandHalt, Cmd_SetSpriteEx(Args({})));
  EXPECT_NE(nullptr, SpriteExImages[7]);
}

// Disk frames from a hand-made raw data05.odn: frame k is all bytes k + 1.
TEST(ScrAnimeDisk, ADiskLoopReadsItsFramesInTurn) {
  F scene(64, 48);
  TempDir dir;
  ScopedWorkingFolder cwd(dir.path());
  const size_t frame = size_t(64) * 48 * 3;
  {
    std::ofstream out(dir / "data05.odn", std::ios::binary);
    for (int k = 0; k < 4; ++k) out << std::string(frame, char(k + 1));
    // A fifth frame cut short.
    out << std::string(100, char(9));
  }
  AnimeObjectRecord& s = AnimeObject[3];
  s = AnimeObjectRecord{};
  for (int k = 0; k < 5; ++k) {
    s.Frames[k].RawFrame = k;
    s.Frames[k].Duration = 10;
  }
  s.LastIndex = 3;
  s.Mode = 0x100;
  s.LastChange = int32_t(NowMs());
  std::vector<int> read;
  for (int i = 0; i < 5; ++i) {
    AdvanceVirtualClock(10);
    TickAnimeObjects();
    read.push_back(WorkBuffer[frame - 1]);
  }
  EXPECT_EQ((std::vector<int>{1, 2, 3, 1, 2}), read);
  // The short frame keeps what it read.
  std::memset(WorkBuffer, 0, frame);
  s.Mode = 0x200;
  s.LastIndex = 4;
  s.Current = 4;
  AdvanceVirtualClock(10);
  TickAnimeObjects();
  EXPECT_EQ(9, WorkBuffer[99]);
  EXPECT_EQ(0, WorkBuffer[100]);
  // Past the last index: a random hold, then the pass again.
  EXPECT_EQ(0x400, s.Mode);
  EXPECT_EQ(0, s.Current);
  // Play once with the stored hold time.
  s.Mode = 0x800;
  s.Hold = 500;
  s.Current = 4;
  AdvanceVirtualClock(10);
  TickAnimeObjects();
  EXPECT_EQ(0x1000, s.Mode);
  AdvanceVirtualClock(500);
  TickAnimeObjects();
  EXPECT_EQ(0x200, s.Mode);
}
