// The movie commands and the movie-script loop: the picture-sequence background driven
// by the compositor's passes, the turn ticker and the random groups and segments.
#include "media/file_movie.h"
#include "scene/frame_update.h"
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/compositor.h"
#include "core/shell/main_loop.h"
#include "media/jpeg_movie.h"
#include "platform/random.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/movie_script.h"
#include "script/script_store.h"
#include "script/variable_commands.h"
#include "state/movie.h"
#include "state/parts.h"
#include "tests/media/jpeg_movie_fixture.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"
#include "tools/pack/movie_pack.h"

namespace {
using Bytes = std::vector<uint8_t>;
constexpr int kW = 640, kH = 480;

ScriptArgs Args(std::initializer_list<int32_t> ints, const char* text = "") {
  ScriptArgs a{};
  int i = 0;
  for (int32_t v : ints) a.a[i++] = v;
  std::strncpy(a.s[0], text, kScriptTextSize - 1);
  return a;
}

class MovieCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // "m.jpm": sequence 0 of two frames (grey 40, then red), sequence 1 of one (green).
    const Bytes grey = FlatTestJpeg(kW, kH, 40, 40, 40), red = FlatTestJpeg(kW, kH, 0, 0, 255);
    WriteBytesFile(*dir_ / "m.jpm", BuildJpegMovie({{grey, red}, {FlatTestJpeg(kW, kH, 0, 255, 0)}}));
    // "c.jpm": 301 sequences of one small frame, sequence n of blue level n mod 256.
    std::vector<std::vector<Bytes>> clips;
    for (int n = 0; n < 301; ++n) clips.push_back({FlatTestJpeg(8, 8, uint8_t(n), 0, 0)});
    WriteBytesFile(*dir_ / "c.jpm", BuildJpegMovie(clips));
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    scene_ = std::make_unique<SceneFixture>(kW, kH);
    cwd_ = std::make_unique<ScopedWorkingFolder>(dir_->path());
    ScriptRuns = 1;
    SeedRandom(12345);
  }
  void TearDown() override {
    CloseJpegMovie();
    ReleaseScriptSets();
    cwd_.reset();
    scene_.reset();
  }
  void Install(const std::string& story) {
    const std::string s = UnmaskedTextArchive({story}), a = UnmaskedTextArchive({""});
    InstallScriptSets(s.data(), s.size(), a.data(), a.size());
  }
  // A looping picture-sequence background of sequence 0 of "m.jpm".
  void LoopBackground() {
    Cmd_LoadJpegMovie(Args({0}, "m.jpm"));
    Cmd_CreateJpegData(Args({}));
    Cmd_SetBackGroundFromTempMovie(Args({}));
  }
  // One turn of the script driver (its ticker and one statement).
  void Turn() { StepScript(); }

  static TempDir* dir_;
  std::unique_ptr<SceneFixture> scene_;
  std::unique_ptr<ScopedWorkingFolder> cwd_;
};
TempDir* MovieCommands::dir_ = nullptr;

TEST_F(MovieCommands, SetScriptStateRunsOnAfterThePasses) {
  Install("%SetScriptState(2,0,0);%SetCount(1,1);");
  LoopBackground();
  ExecuteScriptCommand();
  EXPECT_EQ(ScriptRuns, 0);
  EXPECT_EQ(TempMovieRecord.Active, 1);
  StatementCount = 7;
  // Two frames a pass: the first pass ends with the second frame.
  for (int frame = 0; frame < 3; ++frame) ComposeSceneFrame();
  EXPECT_EQ(ScriptRuns, 0);
  EXPECT_EQ(TempMovieRecord.LoopsDone, 1);
  ComposeSceneFrame();
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(StatementCount, 0);
  // The background follows the movie: its last frame was red.
  EXPECT_NEAR(SceneFixture::Pixel(BackGroundBuffer, 3, 3, 2), 255, 8);
  Turn();
  EXPECT_EQ(CountTable[1], 1);
  EXPECT_EQ(TempMovieRecord.Active, 0);
}

TEST_F(MovieCommands, RandScriptStateJumpsBackEveryStepWithoutPausing) {
  Install("%RandScriptState(3,0,3,0);%SetCount(1,1);%SetCount(1,2);%SetCount(1,3);%SetCount(1,4);%SetCount(1,5);");
  LoopBackground();
  ExecuteScriptCommand();
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(TempMovieRecord.LoopLimit, 3);
  std::vector<int> counts;
  for (int t = 0; t < 11; ++t) {
    Turn();
    counts.push_back(CountTable[1]);
  }
  // Back to the state command after 4 turns, then every 3, until three loops are done.
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5}));
  EXPECT_EQ(TempMovieRecord.Active, 0);
}

TEST_F(MovieCommands, TheOneShotBackgroundEndsAtItsPassLimit) {
  Install("%SetBackGroundFromTempMovieEx(2);%SetCount(1,1);");
  Cmd_LoadJpegMovie(Args({0}, "m.jpm"));
  ExecuteScriptCommand();
  EXPECT_EQ(ScriptRuns, 0);
  EXPECT_EQ(Rec(kRecBackground).State, kStateOneShotMovie);
  for (int frame = 0; frame < 3; ++frame) ComposeSceneFrame();
  EXPECT_EQ(ScriptRuns, 0);
  ComposeSceneFrame();
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(Rec(kRecBackground).State, kStatePlainPicture);
  EXPECT_EQ(TempMovieRecord.Active, 0);
  // A count already past its limit (the turn ticker's) ends at the next pass end too.
  Cmd_SetBackGroundFromTempMovieEx(Args({2}));
  TempMovieRecord.ShotCount = 5;
  ComposeSceneFrame();
  ComposeSceneFrame();
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(Rec(kRecBackground).State, kStatePlainPicture);
}

TEST_F(MovieCommands, WaitEndFramePlaysTheSequenceToItsEnd) {
  Cmd_LoadJpegMovie(Args({0}, "m.jpm"));
  Cmd_WaitEndFrame(Args({}));
  EXPECT_EQ(ScriptRuns, 0);
  ComposeSceneFrame();
  EXPECT_EQ(ScriptRuns, 0);
  ComposeSceneFrame();
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(Rec(kRecBackground).State, kStatePlainPicture);
}

TEST_F(MovieCommands, RandmizeRunsOneGroupAndGoesOnAfterTheLast) {
  Install("%MovieScript_Randmize(3,2,0);%SetCount(10,1);%SetCount(11,1);%SetCount(20,1);%SetCount(21,1);"
          "%SetCount(30,1);%SetCount(31,1);%SetCount(2,9);");
  int last = -1;
  for (int run = 0; run < 40; ++run) {
    JumpToScript(0);
    StatementCount = 0;
    for (int c : {10, 11, 20, 21, 30, 31, 2}) CountTable[c] = 0;
    ExecuteScriptCommand();
    EXPECT_EQ(StatementCount, 3);
    int group = -1, set = 0;
    for (int g = 0; g < 3; ++g) {
      const int a = CountTable[10 * (g + 1)], b = CountTable[10 * (g + 1) + 1];
      EXPECT_EQ(a, b);
      if (a) group = g, ++set;
    }
    ASSERT_EQ(set, 1);
    EXPECT_NE(group, last) << run;
    EXPECT_EQ(RandmizeHistory[0], group);
    last = group;
    ExecuteScriptCommand();
    EXPECT_EQ(CountTable[2], 9);
  }
}

TEST_F(MovieCommands, SelectPlaySkipsToTheMarkAfterItsPasses) {
  MovieRepeat = 0;
  Install("%MovieScript_SelectPlay(2,3);#%SetCount(1,1);%MovieScript_EndLoop();#%SetCount(1,2);"
          "%MovieScript_EndLoop();#%SetCount(1,3);%MovieScript_EndLoop();#%MovieScript_EndPlay(7);%SetCount(5,5);");
  LoopBackground();
  ExecuteScriptCommand();
  EXPECT_EQ(ClipCycle.SelectActive, 1);
  ExecuteScriptCommand();
  const int first = CountTable[1];
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 3);
  EXPECT_EQ(ExecuteScriptCommand(), CommandHalt);
  EXPECT_EQ(Rec(kRecBackground).State, kStatePlainPicture);
  ExecuteScriptCommand();
  EXPECT_NE(CountTable[1], first);
  std::memset(BackGroundBuffer, 0, ScreenBufferSize());
  EXPECT_EQ(ExecuteScriptCommand(), CommandDone);
  EXPECT_EQ(ClipCycle.SelectActive, 0);
  // The last frame (red) is shown.
  EXPECT_NEAR(SceneFixture::Pixel(BackGroundBuffer, 100, 100, 2), 255, 8);
  ExecuteScriptCommand();
  EXPECT_EQ(CountTable[5], 5);
  // The mark reached by normal execution does nothing.
  Install("%MovieScript_EndPlay();%SetCount(6,6);");
  EXPECT_EQ(ExecuteScriptCommand(), CommandHalt);
  ExecuteScriptCommand();
  EXPECT_EQ(CountTable[6], 6);
}

TEST_F(MovieCommands, RandomClipsStoreTheirTableAndOpenTheDrawnClip) {
  Rec(kRecBackground).Id = 5;
  // A seed whose first clip drawn is the third.
  uint32_t seed = 1;
  for (;; ++seed) {
    SeedRandom(seed);
    if (Random15() % 3 == 2) break;
  }
  SeedRandom(seed);
  Cmd_SetBackGroundRandMovie(Args({3, 2, 10, 11, 300}, "c.jpm"));
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&MovieBackgroundRecord);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 3);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(b[4], 2);
  const uint8_t table[] = {0, 10, 0, 11, 1, 44, 0, 0};
  EXPECT_EQ(std::memcmp(b + 10, table, sizeof table), 0);
  EXPECT_STREQ(MovieBackgroundRecord.FileName, "c.jpm");
  EXPECT_EQ(Rec(kRecBackground).State, kStateRandomClipMovie);
  EXPECT_EQ(Rec(kRecBackground).Id, 2);
  EXPECT_EQ(MovieBackgroundRecord.Sequence, 300);
  EXPECT_TRUE(GetJpegMovieState().Open);
  // The clip shows (its 8 x 8 pixels on its own stride: the bottom row's start): blue 300 mod 256.
  ComposeSceneFrame();
  EXPECT_NEAR(SceneFixture::Pixel(BackGroundBuffer, 1, kH - 1, 0), 44, 8);

  // CheckRandMovie while the clips run changes nothing.
  const MovieBackgroundRecordData kept = MovieBackgroundRecord;
  EXPECT_EQ(Cmd_CheckRandMovie(Args({2, 2, 1, 2}, "m.jpm")), CommandDone);
  EXPECT_EQ(std::memcmp(&kept, &MovieBackgroundRecord, sizeof kept), 0);
  // Otherwise it starts clips of six table entries.
  Cmd_ReleaseJpegData(Args({}));
  EXPECT_EQ(Cmd_CheckRandMovie(Args({2, 1, 4, 5, 6, 7, 8, 9, 10, 11}, "c.jpm")), CommandHalt);
  EXPECT_EQ(MovieBackgroundRecord.ClipTable[11], 9);
  EXPECT_EQ(MovieBackgroundRecord.ClipTable[13], 0);
}

TEST_F(MovieCommands, InitializeLineRunsItsBlockInOneCall) {
  Install("%InitializeLine();%MovieScript_SetSound(5,0,1,0,0,\"a.odn\");%MovieScript_SetSound(6,0,1,0,1,\"a.odn\");"
          "%MovieScript_SetSound(7,0,1,0,2,\"a.odn\");%InitializeLineEnd();%SetCount(1,1);");
  EXPECT_EQ(ExecuteScriptCommand(), CommandHalt);
  EXPECT_EQ(StatementCount, 5);
  EXPECT_EQ(CountTable[1], 0);
  ExecuteScriptCommand();
  EXPECT_EQ(CountTable[1], 1);
  // A block without its end stops at the set's end.
  Install("%InitializeLine();%LineStart(1);%LineStart(2);");
  StatementCount = 0;
  ExecuteScriptCommand();
  EXPECT_EQ(StatementCount, 3);
}

TEST_F(MovieCommands, ZeroCountsAndIndicesOutsideDoNothing) {
  Install("%SetCount(1,1);%SetCount(1,2);");
  const char* kept_cursor = ScriptCursor;
  const MovieBackgroundRecordData kept = MovieBackgroundRecord;
  for (const ScriptArgs& a : {Args({0, 2, 0}), Args({3, 0, 0}), Args({3, 2, 10}), Args({3, 2, -1}), Args({-2, 2, 0})})
    EXPECT_EQ(Cmd_MovieScript_Randmize(a), CommandHalt);
  EXPECT_EQ(Cmd_MovieScript_SelectPlay(Args({2, 0})), CommandHalt);
  EXPECT_EQ(Cmd_SetBackGroundRandMovie(Args({0, 2, 1}, "c.jpm")), CommandHalt);
  EXPECT_EQ(Cmd_CheckRandMovie(Args({-1, 2, 1}, "c.jpm")), CommandHalt);
  EXPECT_EQ(ClipCycle.SelectActive, 0);
  EXPECT_EQ(Cmd_MovieScript_EndLoop(Args({})), CommandHalt);
  // An active select without segments (a damaged save) goes nowhere.
  ClipCycle.SelectActive = 1;
  ClipCycle.ClipPasses = 5;
  EXPECT_EQ(Cmd_MovieScript_EndLoop(Args({})), CommandHalt);
  EXPECT_EQ(ScriptCursor, kept_cursor);
  EXPECT_EQ(std::memcmp(&kept, &MovieBackgroundRecord, sizeof kept), 0);
  // A loop start outside the set ends the loop.
  LoopBackground();
  TempMovieRecord = TempMovieRecordData{};
  TempMovieRecord.Active = 1;
  TempMovieRecord.LoopStart = 1 << 20;
  TickTempMovieLoop();
  EXPECT_EQ(TempMovieRecord.Active, 0);
  EXPECT_EQ(ScriptCursor, kept_cursor);
  // More than ten clips draw from the ten table entries.
  SeedRandom(3);
  Cmd_SetBackGroundRandMovie(Args({40, 1, 1, 2, 3, 4, 5, 6, 7, 8}, "c.jpm"));
  EXPECT_GE(MovieBackgroundRecord.Sequence, 0);
  EXPECT_LE(MovieBackgroundRecord.Sequence, 8);
}

TEST_F(MovieCommands, MovieStartsNeverWaitForAMovieNobodyPlays) {
  Direct3DPresent = 1;
  // No movie is loaded: the movie waits end at the next frame update, the timed ones by time.
  for (int mode = 0; mode < 5; ++mode) {
    ScriptRuns = 1;
    EXPECT_EQ(Cmd_StartMovie(Args({0, 0, 320, 240, mode, 1000})), CommandDone);
    EXPECT_EQ(ScriptRuns, mode == 4 ? 1 : 0) << mode;
    UpdateScene();
    if (mode < 2) {
      EXPECT_EQ(ScriptRuns, 1) << mode;
    }
    Cmd_StopMovie(Args({}));
    EXPECT_EQ(MovieState, 0);
  }
  SetMovieLoop(1);
  Cmd_StartMovieEx(Args({1, 0, 320, 240, 0, 1000}));
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(MovieState, 0x1000);
  EXPECT_EQ(MovieBackgroundRecord.Sequence, 0x10000000);
  EXPECT_EQ(TempMovieRecord.KeptCount, 2800);
  Cmd_StopMovieEx(Args({}));
  EXPECT_EQ(MovieState, 0);
  EXPECT_EQ(MovieBackgroundRecord.Sequence, 0);
  // With no movie it clears the archive movie's fields.
  TempMovieRecord.Active = 1;
  TempMovieRecord.ShotCount = 4;
  TempMovieRecord.LoopLimit = 1;
  MovieBackgroundRecord.Sequence = 0x10000000;
  Cmd_StopMovieEx(Args({}));
  EXPECT_EQ(TempMovieRecord.Active, 0);
  EXPECT_EQ(TempMovieRecord.ShotCount, 0);
  EXPECT_EQ(TempMovieRecord.LoopLimit, 0);
  EXPECT_EQ(MovieBackgroundRecord.Sequence, 0);
  // Refused while the display is restored.
  DisplayRestorePending = 1;
  ScriptRuns = 1;
  EXPECT_EQ(Cmd_StartMovie(Args({0, 0, 320, 240, 1, 0})), CommandDone);
  EXPECT_EQ(MovieState, 0);
  DisplayRestorePending = 0;
  // The paths kept.
  Cmd_LoadMovie(Args({}, "op.mpg"));
  EXPECT_STREQ(LastMoviePath, "snd\\op.mpg");
  Cmd_LoadMovieMPG(Args({3, 1}, "movie.odn"));
  EXPECT_STREQ(LastMoviePath, "movie.odn");
  EXPECT_STREQ(MovieBackgroundRecord.FileName, "movie.odn");
  EXPECT_EQ(TempMovieRecord.ShotCount, 3);
}

TEST_F(MovieCommands, TheTemporaryMovieKeepsItsPlace) {
  ScriptNumber = 4;
  StatementCount = 17;
  Cmd_StartTempMovie(Args({}));
  EXPECT_EQ(GameMode, kModeTempMovie);
  EXPECT_EQ(TempMovieRecord.KeptScript, 4);
  EXPECT_EQ(TempMovieRecord.KeptCount, 17);
  ScreenObjectTable[3].Kind = 1;
  Cmd_EndMovie(Args({}));
  EXPECT_EQ(GameMode, kModeSceneRun);
  EXPECT_EQ(ScreenObjectTable[3].Kind, 0);
  Cmd_EndTempMovie(Args({}));
  EXPECT_EQ(TempMovieRecord.KeptScript, 0);
  // A file name over 47 bytes is cut.
  const std::string longname(80, 'x');
  Cmd_LoadJpegMovie(Args({0}, longname.c_str()));
  EXPECT_EQ(std::strlen(MovieBackgroundRecord.FileName), 47u);
}
}  // namespace
