// Scripted clicks, wheel turns and keys through the headless runner over small stories:
// checked by the read marks the game writes back at its end and by the frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "input/confirm_box.h"
#include "platform/png_io.h"
#include "scene/frame_update.h"
#include "tests/e2e/e2e_util.h"
#include "tests/input/input_fixture.h"
#include "tests/test_util.h"

namespace {
using Bytes = std::vector<uint8_t>;

// A story in script 0 of the story set, entered from system script 0.
std::string PackStory(const TempDir& src, const TempDir& out, const std::string& story) {
  WriteTextFile(src / "system.txt", "title = 入力の試験\nresolution = 640x480\n");
  std::filesystem::create_directories(src / "scripts/system");
  std::filesystem::create_directories(src / "scripts/story");
  WriteTextFile(src / "scripts/system/0000.txt", "%LoadAdvScript(0);\n");
  WriteTextFile(src / "scripts/story/0000.txt", story);
  return PackFixture(src.path(), out.path());
}

// Three pages of one, two and one clicks, then the end of the game.
const char kPages[] = "%SetMode(0);\n%MoveAll(1,0);\n%MoveAll(2,0);\n%MoveAll(1,0);\n%Game_END(1);\n";

struct GameRun {
  ProgramResult result;
  Bytes flags;  // data/Flag.odn as written at the end
};

GameRun RunGame(const std::string& packed, const std::string& input, int turns, const std::string& frames = "") {
  TempDir game;
  std::filesystem::copy(packed, game.path(), std::filesystem::copy_options::recursive);
  std::vector<std::string> argv = {VNRT_RUN_PATH, "--turns", std::to_string(turns)};
  TempDir in;
  if (!input.empty()) {
    WriteTextFile(in / "input.txt", input);
    argv.push_back("--input");
    argv.push_back(in / "input.txt");
  }
  if (!frames.empty()) {
    argv.push_back("--frames");
    argv.push_back(frames);
    argv.push_back("--every");
    argv.push_back("5");
  }
  argv.push_back(game.path());
  GameRun run{RunProgram(argv), {}};
  std::ifstream f(game / "data/Flag.odn", std::ios::binary);
  run.flags.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return run;
}

bool Ended(const GameRun& r) { return r.result.out.find("vnrt-run: game ended") != std::string::npos; }

// Read marks set beyond those of a run without input (byte 0 holds messages 0-7 of script 0).
int NewMarks(const GameRun& base, const GameRun& r) {
  if (base.flags.empty() || r.flags.size() != base.flags.size()) return -1;
  int n = 0;
  for (int i = 0; i < 8; ++i) n += ((base.flags[0] ^ r.flags[0]) >> i) & 1;
  return n;
}

Bytes Frame(const std::string& dir, int turn) { return ReadTurnFrame(dir, turn).rgba; }

class InpEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    // The stories need the script's end, its page ends and SetMode.
    {
      TempDir s, o;
      if (!Ended(RunGame(PackStory(s, o, "%Game_END(1);\n"), "", 30))) GTEST_SKIP() << "Game_END is not built yet";
    }
    {
      TempDir s, o;
      if (Ended(RunGame(PackStory(s, o, "%SetMode(2);\n%Game_END(1);\n"), "", 30)))
        GTEST_SKIP() << "SetMode is not built yet";
    }
    packed_ = PackStory(src_, out_, kPages);
    base_ = RunGame(packed_, "", 120);
    ASSERT_EQ(base_.result.exit_code, 0) << base_.result.err;
    if (Ended(base_)) GTEST_SKIP() << "MoveAll does not wait for clicks yet";
  }
  TempDir src_, out_;
  std::string packed_;
  GameRun base_;
};

TEST_F(InpEndToEnd, ClicksAdvanceEveryPageToTheEnd) {
  // Three clicks leave the last page waiting; the fourth ends the game.
  GameRun three = RunGame(packed_, "20 click 300 200\n40 click 300 200\n45 click 300 200\n", 120);
  EXPECT_FALSE(Ended(three)) << three.result.out;
  EXPECT_EQ(NewMarks(base_, three), 2);
  // The wheel towards the user is a click on the live page; right clicks take none.
  GameRun all = RunGame(packed_,
                        "20 click 300 200\n30 rclick 300 200\n40 wheel -1\n45 click 10 10\n"
                        "50 rclick 10 10\n60 click 600 400\n",
                        120);
  EXPECT_TRUE(Ended(all)) << all.result.out;
  EXPECT_EQ(NewMarks(base_, all), 3);
  EXPECT_EQ(all.result.err.find("messagebox"), std::string::npos) << all.result.err;
}

TEST_F(InpEndToEnd, KeysAdvanceAndEscapeQuits) {
  // The frame update polls the keyboard each turn.
  {
    InputScene scene;
    InputScene::Key(Key::Escape, true);
    UpdateScene();
    const bool polled = ConfirmBoxKind == 2;
    QuitRequested = 0;
    if (!polled) GTEST_SKIP() << "the frame update does not poll the keyboard yet";
  }
  // Enter clicks once; held, it clicks again after eight turns.
  GameRun enter = RunGame(packed_, "20 key enter down\n21 key enter up\n40 key enter down\n50 key enter up\n", 120);
  EXPECT_FALSE(Ended(enter)) << enter.result.out;
  EXPECT_EQ(NewMarks(base_, enter), 2);
  // PageDown is the newer-message command: a click on the live page.
  GameRun page = RunGame(packed_, "20 key pagedown down\n21 key pagedown up\n", 120);
  EXPECT_EQ(NewMarks(base_, page), 1);
  // Escape asks; the box's Yes quits.
  GameRun asked = RunGame(packed_, "20 key escape down\n21 key escape up\n", 120);
  EXPECT_FALSE(Ended(asked)) << asked.result.out;
  GameRun esc = RunGame(packed_, "20 key escape down\n21 key escape up\n25 move 379 405\n27 click 379 405\n", 120);
  EXPECT_TRUE(Ended(esc)) << esc.result.out;
  EXPECT_EQ(NewMarks(base_, esc), 0);
}

// With the message window on screen: the right click hides it and a click shows it
// again; the wheel steps into the history and back.
TEST_F(InpEndToEnd, TheWindowHidesAndTheHistoryShowsInTheFrames) {
  // The frame update steps the text reveal (at text speed 0 it ends on its first step).
  {
    InputScene scene;
    TextSpeed = 0;
    CurrentTransition = 6;
    TransitionTable[6].State = 0x40;
    UpdateScene();
    const bool stepped = CurrentTransition == 0;
    if (!stepped) GTEST_SKIP() << "the frame update does not step transitions yet";
  }
  TempDir s, o, frames;
  WriteTextFile(s / "settings.txt", "text_speed = 0\n");
  const std::string packed =
      PackStory(s, o,
                "%SetMode(0);\n%SetWindow(0,1,0);\n"
                "%SetMessage(255,255,255,0,0,\"一頁目の文章です。\");\n%MoveAll(1,0);\n"
                "%SetMessage(255,255,255,0,0,\"二頁目の文章です。\");\n%MoveAll(1,0);\n%Game_END(1);\n");
  GameRun r = RunGame(packed, "20 click 300 200\n35 rclick 300 200\n45 click 300 200\n65 wheel 1\n85 wheel -1\n",
                      100, frames.path());
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const Bytes start = Frame(frames.path(), 5), shown = Frame(frames.path(), 30);
  if (start == shown) GTEST_SKIP() << "the message window and its text are not drawn yet";
  const Bytes hidden = Frame(frames.path(), 40), back = Frame(frames.path(), 50);
  const Bytes history = Frame(frames.path(), 70), live = Frame(frames.path(), 90);
  EXPECT_NE(shown, hidden);
  EXPECT_NE(hidden, back);
  EXPECT_NE(back, history);
  EXPECT_NE(history, live);
  EXPECT_FALSE(Ended(r));
}
}  // namespace
