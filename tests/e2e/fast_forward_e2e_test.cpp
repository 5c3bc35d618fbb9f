// The Ctrl fast-forward through the headless runner: the page it reaches against the same
// page clicked through, the branches it takes, the read-only stop, the bounds of a run and
// what is heard.
#include <gtest/gtest.h>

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
      EXPECT_EQ(ReadBytes(run_game / "data/Flag.odn"), ReadBytes(clicked_game / "data/Flag.odn"));
    }
  }
  for (int k = 0; k < kScenePages; ++k) EXPECT_TRUE(reached[size_t(k)]) << "page " << k + 1;
  EXPECT_EQ(last_page, kScenePages - 1);
}
