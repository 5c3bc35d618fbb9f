// The Ctrl fast-forward through the headless runner: the page it reaches against the same
// page clicked through, the branches it takes, the read-only stop, the bounds of a run and
// what is heard.
#include <gtest/gtest.h>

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
namespace fs = std::filesystem;
const std::string kDemoSources = std::string(VNRT_SOURCE_DIR) + "/demo";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CopyDemo(const fs::path& src, const std::string& item) {
  fs::create_directories((src / item).parent_path());
  fs::copy_file(kDemoSources + "/" + item, src / item);
}

// A story of 1024 x 768 in the demo's custom window: `story` is story script 0.
void WriteGame(const fs::path& src, const std::string& story, const std::string& settings = "") {
  WriteTextFile(src / "system.txt", "title = 早送り\nresolution = 1024x768\n");
  if (!settings.empty()) WriteTextFile(src / "settings.txt", settings);
  for (const char* item : {"pictures/data00/0.png", "pictures/data00/1.png", "pictures/data00/2.png",
                           "pictures/data01/0001.png", "pictures/data01/0002.png", "pictures/data01/0040.png",
                           "pictures/data01/0041.png", "pictures/data01/0042.png", "definitions/0000.txt"})
    CopyDemo(src, item);
  WriteTextFile(src / "scripts/system/0000.txt", "%LoadAdvScript(0);");
  WriteTextFile(src / "scripts/story/0000.txt", story);
}

// The window set up as the demo's, then four pages of backgrounds, characters, the name
// plate and text, each ended by a page end.
const char kScene[] =
    "%SetMode(0);%SetBackGround(0,0);%SetBuffer(41);%LoadNameTemplate(42);"
    "%SetWindowColor(20,30,80,200);%SetWindowEx(40,0,0);\n"
    "%SetCharactor(1,80,0,312,0,400,768,3,0);%SetNameWindow(1,3);\n"
    "%SetMessage(255,255,255,\"「おはよう。」/r「うん。」\");%MoveAll(1,0);\n"
    "%ChangeBackGround(1,3,0);%EraseCharactor(3,0);%EraseNameWindow(3);\n"
    "%SetMessage(255,240,200,\"朝の光が通りにあふれていた。\");%MoveAll(1,0);\n"
    "%SetBackGround(2,3);%SetCharactor(2,544,0,312,0,400,768,3,1);%SetNameWindow(2,0);\n"
    "%SetMessage(255,255,255,\"「ねえ、あの鐘の音……\");%MoveAll(1,0);\n"
    "%AddMessage(\"聞こえた？」\");%MoveAll(1,0);\n"
    "%EraseCharaAll(0,0);%EraseNameWindow(0);%SetMessage(255,0,0,\"おしまい。\");%MoveAll(1,0);\n";
constexpr int kScenePages = 5;
// Turns a clicked page is given: its fades and its reveal end well before.
constexpr int kPageTurns = 120;

// Two frames agree outside the page-wait icon; a level-255 blend leaves a pixel up to 1
// from its picture, by the frame before it.
bool SameOutsideIcon(const FramePicture& a, const FramePicture& b, int* differing = nullptr) {
  if (a.w != b.w || a.h != b.h || a.w == 0) return false;
  int n = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      if (x >= 930 && x < 990 && y >= 700 && y < 760) continue;
      const uint8_t* p = a.At(x, y);
      const uint8_t* q = b.At(x, y);
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - int(q[c])) > 2) {
          ++n;
          break;
        }
    }
  if (differing) *differing = n;
  return n == 0;
}

ProgramResult RunGame(const fs::path& game, int turns, const std::string& input, const fs::path& frames, int every,
                  const std::string& audio = "") {
  const fs::path input_file = frames / "input.txt";
  WriteTextFile(input_file, input);
  std::vector<std::string> argv = {VNRT_RUN_PATH, "--turns", std::to_string(turns), "--input", input_file.string()};
  if (every > 0) {
    argv.insert(argv.end(), {"--frames", frames.string(), "--every", std::to_string(every)});
  }
  if (!audio.empty()) argv.insert(argv.end(), {"--audio", audio});
  argv.push_back(game.string());
  return RunProgram(argv);
}
}  // namespace

TEST(FastForwardE2e, CtrlReachesTheClickedPages) {
  TempDir src, game;
  WriteGame(src.path(), kScene);
  PackFixture(src.path(), game.path());

  // Clicked: a click every kPageTurns turns, each page whole well before its frame.
  TempDir clicked_game, clicked;
  fs::copy(game.path(), clicked_game.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::string clicks;
  for (int k = 1; k < kScenePages; ++k) clicks += std::to_string(kPageTurns * k + 1) + " click 500 300\n";
  auto a = RunGame(clicked_game.path(), kPageTurns * kScenePages, clicks, clicked.path(), kPageTurns);
  ASSERT_EQ(a.exit_code, 0) << a.err;
  std::vector<FramePicture> pages;
  for (int k = 1; k <= kScenePages; ++k) pages.push_back(ReadTurnFrame(clicked.path(), kPageTurns * k));
  for (int k = 1; k < kScenePages; ++k) EXPECT_FALSE(SameOutsideIcon(pages[k - 1], pages[k])) << k;

  // Ctrl held from the second turn and released at turn r: the frame of the turn after
  // shows one of the clicked pages, and every page is reached on the way.
  std::vector<bool> reached(kScenePages, false);
  int last_page = -1;
  for (int r = 3; r <= 20 && last_page < kScenePages - 1; ++r) {
    TempDir run_game, frames;
    fs::copy(game.path(), run_game.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto b = RunGame(run_game.path(), r + 1, "2 key ctrl down\n" + std::to_string(r) + " key ctrl up\n",
                     frames.path(), r + 1);
    ASSERT_EQ(b.exit_code, 0) << b.err;
    const FramePicture after = ReadTurnFrame(frames.path(), r + 1);
    int page = -1;
    int fewest = 1 << 30;
    for (int k = 0; k < kScenePages; ++k) {
      int differing = 0;
      if (SameOutsideIcon(after, pages[size_t(k)], &differing)) page = k;
      fewest = std::min(fewest, differing);
    }
    if (page < 0 && last_page < 0) continue;  // still setting up the window
    ASSERT_GE(page, 0) << "released at turn " << r << ": no clicked page matches (" << fewest << " pixels differ)";
    EXPECT_GE(page, last_page) << r;
    last_page = page;
    reached[size_t(page)] = true;
    // On the last page the read marks are those of the clicked run.
    if (page == kScenePages - 1) {
      ASSERT_TRUE(fs::exists(run_game / "data/Flag.odn"));
      EXPECT_TRUE(ReadBytes(run_game / "data/Flag.odn") == ReadBytes(clicked_game / "data/Flag.odn"));
    }
  }
  for (int k = 0; k < kScenePages; ++k) EXPECT_TRUE(reached[size_t(k)]) << "page " << k + 1;
  EXPECT_EQ(last_page, kScenePages - 1);
}

namespace {
// Unlock entry `n` of bank 0 in a Flag.odn, against the packed game's (all clear).
bool Unlocked(const std::string& flags, const std::string& clear, int n) {
  const size_t at = 65536 + size_t(n / 8) * 3;
  if (flags.size() <= at || clear.size() <= at) return false;
  return ((uint8_t(flags[at]) ^ uint8_t(clear[at])) >> (n % 8)) & 1;
}

// Every test family, a jump and a timed choice; test k sets unlock 2k when it holds and
// 2k + 1 when it fails.
std::string BranchStory() {
  std::string s =
      "%SetMode(0);%SetFlag(3);%SetCount(4,7);%SetCount(5,2);%SetLCount(1,9);%SetOmake(1,2);\n";
  const char* const tests[] = {
      "GetFlag(3)",        "GetFlag(3,4)",      "CheckFlag(4,3)",  "CheckFlag(4,5)",
      "GetOmake(1,2)",     "GetOmake(1,3)",     "GetCount(4,7)",   "GetCount(4,8)",
      "CheckCount(4,7)",   "CheckCount(5,3)",   "ComCount(4,5)",   "ComCount(5,4)",
      "CheckLCount(1,9)",  "CheckLCount(1,8)",  "GetMultiFlag(1,3,2,2,4,7)",
      "GetMultiFlag(1,4,0,0,0,0)", "GetModeFlag()",
  };
  int k = 0;
  for (const char* t : tests) {
    s += "%" + std::string(t) + "; # %SetOmake(0," + std::to_string(2 * k) + "); %SkipScript(1); # %SetOmake(0," +
         std::to_string(2 * k + 1) + ");\n";
    ++k;
  }
  // The first SetScriptPos jumps behind the second: unlock 60 is passed, 61 set.
  s += "%SetScriptPos(2);%SetOmake(0,60);%SetScriptPos(0);%SetOmake(0,61);\n";
  // Left alone, the timed choice takes the branch behind its last answer.
  s += "%SetSelect++(0,0,0,1500,\"川\",\"丘\",\"家\");\n"
       "# %SetOmake(0,70); %SkipScript(5);\n# %SetOmake(0,71); %SkipScript(3);\n"
       "# %SetOmake(0,72); %SkipScript(1);\n# %SetOmake(0,73);\n";
  s += "%SetMessage(255,255,255,\"おわり\");%MoveAll(1,0);\n";
  return s;
}
constexpr int kBranchTests = 17;
}  // namespace

TEST(FastForwardE2e, BranchesAsClickedNeverBoth) {
  TempDir src, game;
  // With a settings file the packer writes the Flag.odn that nothing is unlocked in.
  WriteGame(src.path(), BranchStory(), "skip_read_only = 0\n");
  PackFixture(src.path(), game.path());
  const std::string clear = ReadBytes(game / "data/Flag.odn");
  ASSERT_FALSE(clear.empty());

  std::string flags[2];
  for (int ctrl = 0; ctrl < 2; ++ctrl) {
    TempDir run_game, frames;
    fs::copy(game.path(), run_game.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto r = RunGame(run_game.path(), 300, ctrl ? "2 key ctrl down\n" : "", frames.path(), 0);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    flags[ctrl] = ReadBytes(run_game / "data/Flag.odn");
  }
  for (int n = 0; n < 80; ++n)
    EXPECT_EQ(Unlocked(flags[1], clear, n), Unlocked(flags[0], clear, n)) << "unlock " << n;
  // (The held Ctrl also clicks through the last page: its read mark is not compared.)
  ASSERT_GT(flags[0].size(), 65536u);
  EXPECT_TRUE(flags[1].substr(65536) == flags[0].substr(65536)) << "the unlocks differ";
  for (int k = 0; k < kBranchTests; ++k)
    EXPECT_NE(Unlocked(flags[1], clear, 2 * k), Unlocked(flags[1], clear, 2 * k + 1)) << "test " << k;
  // The tests hold and fail as their values say.
  for (int k : {0, 2, 4, 6, 8, 10, 12, 14, 16}) EXPECT_TRUE(Unlocked(flags[1], clear, 2 * k)) << k;
  for (int k : {1, 3, 5, 7, 9, 11, 13, 15}) EXPECT_TRUE(Unlocked(flags[1], clear, 2 * k + 1)) << k;
  EXPECT_FALSE(Unlocked(flags[1], clear, 60));
  EXPECT_TRUE(Unlocked(flags[1], clear, 61));
  int chosen = 0;
  for (int n = 70; n <= 73; ++n) chosen += Unlocked(flags[1], clear, n);
  EXPECT_EQ(chosen, 1);
}

TEST(FastForwardE2e, ReadOnlySkippingStopsOnTheFirstUnreadPage) {
  TempDir src, game;
  WriteGame(src.path(), kScene, "skip_read_only = 1\n");
  PackFixture(src.path(), game.path());
  // Clicked through pages 1 and 2: both read; page 3 shown.
  TempDir clicked_game, clicked;
  fs::copy(game.path(), clicked_game.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  auto a = RunGame(clicked_game.path(), 3 * kPageTurns,
                   std::to_string(kPageTurns + 1) + " click 500 300\n" + std::to_string(2 * kPageTurns + 1) +
                       " click 500 300\n",
                   clicked.path(), 3 * kPageTurns);
  ASSERT_EQ(a.exit_code, 0) << a.err;
  const FramePicture page3 = ReadTurnFrame(clicked.path(), 3 * kPageTurns);

  // Ctrl from the start over the marks the clicks left, let go at turn 30: page 3, whole,
  // and no further (a text under Ctrl is drawn without its shadow, so the frame after).
  TempDir run_game, frames;
  fs::copy(clicked_game.path(), run_game.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  auto b = RunGame(run_game.path(), 40, "2 key ctrl down\n30 key ctrl up\n", frames.path(), 40);
  ASSERT_EQ(b.exit_code, 0) << b.err;
  int differing = 0;
  EXPECT_TRUE(SameOutsideIcon(ReadTurnFrame(frames.path(), 40), page3, &differing)) << differing << " pixels differ";
}

TEST(FastForwardE2e, RunsEndWithinTheirBounds) {
  struct Case {
    const char* story;
    int turns;
    const char* last_line;
  };
  const Case cases[] = {
      // A loop decoding a picture a statement: every frame comes, the limit is reached.
      {"%SetMode(0);%SetBackGround(0,0);%SetBackGround(1,0);%SetScriptPos(0);", 200,
       "vnrt-run: turn limit 200 reached"},
      // A set ending without a page end.
      {"%SetMode(0);%SetBackGround(1,0);%SetCount(1,1);", 200, "vnrt-run: turn limit 200 reached"},
      // Game_END(1) in a run ends the game.
      {"%SetMode(0);%SetCount(1,1);%Game_END(1);%SetBackGround(1,0);%MoveAll(1,0);", 200,
       "vnrt-run: game ended after 3 turns"},
  };
  for (const Case& c : cases) {
    TempDir src, game, frames;
    WriteTextFile(src / "system.txt", "title = 早送り\nresolution = 1024x768\n");
    CopyDemo(src.path(), "pictures/data00/0.png");
    CopyDemo(src.path(), "pictures/data00/1.png");
    WriteTextFile(src / "scripts/system/0000.txt", "%LoadAdvScript(0);");
    WriteTextFile(src / "scripts/story/0000.txt", c.story);
    PackFixture(src.path(), game.path());
    auto r = RunGame(game.path(), c.turns, "2 key ctrl down\n", frames.path(), 50);
    ASSERT_EQ(r.exit_code, 0) << c.story << "\n" << r.err;
    EXPECT_EQ(LastLine(r.out), c.last_line) << c.story;
    if (std::string(c.last_line).find("limit") != std::string::npos) {
      for (int turn = 50; turn <= c.turns; turn += 50)
        EXPECT_TRUE(fs::exists(FramePath(frames.path(), turn))) << c.story << " turn " << turn;
    }
  }
}

TEST(FastForwardE2e, AMissingArchiveEndsTheGameFromARun) {
  TempDir src, game, frames;
  WriteTextFile(src / "system.txt", "title = 早送り\nresolution = 1024x768\n");
  WriteTextFile(src / "scripts/system/0000.txt", "%LoadAdvScript(0);");
  WriteTextFile(src / "scripts/story/0000.txt", "%SetMode(0);%SetCount(1,1);%SetBackGround(0,0);%MoveAll(1,0);");
  PackFixture(src.path(), game.path());
  ASSERT_FALSE(fs::exists(game / "Data00.odn"));
  auto r = RunGame(game.path(), 100, "2 key ctrl down\n", frames.path(), 0);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("messagebox: ファイルが存在しません。"), std::string::npos) << r.err;
  EXPECT_EQ(LastLine(r.out).rfind("vnrt-run: game ended after", 0), 0u) << r.out;
}

TEST(FastForwardE2e, OnlyTheMusicIsHeard) {
  auto write = [](const fs::path& src) {
    WriteTextFile(src / "system.txt", "title = 早送り\nresolution = 640x480\n");
    WriteTextFile(src / "sounds/ogg/data05.odn/1.tone", "tone 0 3 0.5 440\n");
    WriteTextFile(src / "sounds/ogg/data04.odn/2.tone", "tone 0 2 0.5 500\n");
    WriteTextFile(src / "sounds/ogg/snd/data00.odn/1.tone", "tone 0 2 0.5 300\n");
    WriteTextFile(src / "scripts/system/0000.txt", "%LoadAdvScript(0);");
    WriteTextFile(src / "scripts/story/0000.txt",
                  "%SetMode(0);%SetBGM(1);%SetCV(1,0,1);%SetSE(2,0);\n"
                  "%SetMessage(255,255,255,\"こんにちは\");%MoveAll(1,0);\n"
                  "%SetMessage(255,255,255,\"さようなら\");%MoveAll(1,0);\n");
  };
  double left[2], right[2];
  for (int ctrl = 0; ctrl < 2; ++ctrl) {
    TempDir src, game, work;
    write(src.path());
    PackFixture(src.path(), game.path());
    const std::string wav = work / "heard.wav";
    auto r = RunGame(game.path(), 60, ctrl ? "1 key ctrl down\n" : "", work.path(), 0, wav);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::ifstream in(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    // 16-bit stereo after the 44-byte header: turns 15 to 45.
    const size_t from = 44 + size_t(15 * 33 * 44100 / 1000) * 4, to = 44 + size_t(45 * 33 * 44100 / 1000) * 4;
    ASSERT_LT(to, bytes.size());
    double sum[2] = {0, 0};
    for (size_t i = from; i + 3 < to; i += 4)
      for (int side = 0; side < 2; ++side) {
        const int16_t v = int16_t(uint16_t(uint8_t(bytes[i + 2 * side])) | uint16_t(uint8_t(bytes[i + 2 * side + 1])) << 8);
        sum[side] += double(v) * v;
      }
    const double n = double(to - from) / 4;
    left[ctrl] = std::sqrt(sum[0] / n);
    right[ctrl] = std::sqrt(sum[1] / n);
  }
  // Clicked: the voice (and the effect, panned with it) on the left over the music.
  EXPECT_GT(left[0], right[0] * 1.3);
  // Ctrl: the music alone, as loud on both sides as without the voice.
  EXPECT_GT(right[1], 100.0);
  EXPECT_NEAR(left[1], right[1], right[1] * 0.05);
  EXPECT_NEAR(right[1], right[0], right[0] * 0.05);
}

TEST(FastForwardE2e, TheDemoRunsToItsQuestionsAndWaitsThere) {
  // Held from the title menu's start on, Ctrl runs the demo's pages a turn each and
  // stops at the plain question, which only a pick ends: picked at its fourth row (entry
  // 16), the run goes on to the timed question, which waits out its limit, so its last
  // answer's unlock (entry 5) is set. Without input the title menu is still waiting.
  // The copy has no Flag.odn: a run of one turn writes the one where nothing is unlocked.
  std::string flags[3];
  const int turns[3] = {1, 900, 900};
  for (int run = 0; run < 3; ++run) {
    TempDir game, work;
    CopyDemoGame(game.path());
    const std::string input =
        std::string(kDemoStartInput) + "40 key ctrl down\n500 move 500 600\n501 click 500 600\n";
    auto r = RunGame(game.path(), turns[run], run == 2 ? input : "", work.path(), 0);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
    flags[run] = ReadBytes(game / "data/Flag.odn");
  }
  ASSERT_FALSE(flags[0].empty());
  for (int n : {5, 16}) EXPECT_FALSE(Unlocked(flags[1], flags[0], n)) << n;
  for (int n : {5, 16}) EXPECT_TRUE(Unlocked(flags[2], flags[0], n)) << n;
  for (int n : {13, 14, 15}) EXPECT_FALSE(Unlocked(flags[2], flags[0], n)) << n;
}
