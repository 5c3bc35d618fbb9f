// Saves and the confirmation box through the headless runner on the demo game: a quick
// save, a new start and the quick load back to the same page; the quit and title
// questions.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
// The demo at 1024 x 768 with its story cut to its first page, which stands complete from
// about turn 180 on; the bar's buttons and the box's Yes and No.
constexpr const char* kQuickSave = "760 730";
constexpr const char* kQuickLoad = "832 730";
constexpr const char* kExit = "904 730";
constexpr const char* kYes = "379 405";
constexpr const char* kNo = "640 405";

TEST(E2eSaves, QuickSaveThenANewStartAndTheQuickLoadGiveThePageBack) {
  TempDir dir, game, twin;
  CopyDemoAtItsFirstPage(game.path());
  CopyDemoAtItsFirstPage(twin.path());
  const std::string save_input = "1 move 10 10\n" + ClickLines(201, kQuickSave);
  ProgramResult r = RunGameWithInput(game.path(), dir / "save.txt", save_input,
                        {"--turns", "204", "--frames", dir / "before", "--every", "1000", "--from", "200"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(std::filesystem::file_size(game / "data/save99.odn"), 13358u);
  EXPECT_EQ(std::filesystem::file_size(game / "data/Auto.odn"), 13358u);
  // Two saves of one state are the same bytes.
  r = RunGameWithInput(twin.path(), dir / "save.txt", save_input, {"--turns", "204"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadTextFile(game / "data/save99.odn"), ReadTextFile(twin / "data/save99.odn"));

  // A new start, the quick load at the same page and Yes.
  const std::string load_input = "1 move 10 10\n" + ClickLines(200, kQuickLoad) + ClickLines(204, kYes);
  r = RunGameWithInput(game.path(), dir / "load.txt", load_input,
          {"--turns", "380", "--frames", dir / "after", "--every", "1", "--from", "300", "--audio", dir / "heard.wav"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const FramePicture before = ReadTurnFrame(dir / "before", 200);
  // The page again; the background comes back through the fade from black, so its blend
  // at full level may stay one step below where the first run's came from above.
  EXPECT_LE(ClosestTurnFrame(dir / "after", 300, 380, before), 1);
  // The music plays again after the load.
  SF_INFO info{};
  SNDFILE* f = sf_open((dir / "heard.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<int16_t> s(size_t(info.frames) * size_t(info.channels));
  sf_readf_short(f, s.data(), info.frames);
  sf_close(f);
  double sum = 0;
  const size_t last = size_t(info.channels) * 44100;
  ASSERT_GT(s.size(), last);
  for (size_t i = s.size() - last; i < s.size(); ++i) sum += double(s[i]) * s[i];
  EXPECT_GT(std::sqrt(sum / double(last)), 50.0);
}

TEST(E2eSaves, EscapeAsksNoGivesThePageBackAndYesEndsTheGame) {
  TempDir dir, game;
  CopyDemoAtItsFirstPage(game.path());
  const std::string input = "1 move 10 10\n201 key escape down\n202 key escape up\n" + ClickLines(211, kNo) +
                            "240 key escape down\n241 key escape up\n" + ClickLines(245, kYes);
  ProgramResult r = RunGameWithInput(game.path(), dir / "in.txt", input,
                        {"--turns", "300", "--frames", dir / "f", "--every", "1", "--from", "200"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(LastLine(r.out), "vnrt-run: game ended after 245 turns");
  const FramePicture page = ReadTurnFrame(dir / "f", 200);
  EXPECT_GT(MaxFrameDifference(page, ReadTurnFrame(dir / "f", 210)), 100);  // the box is up
  // The page again (the wait icon in some phase of its loop).
  EXPECT_LE(ClosestTurnFrame(dir / "f", 216, 239, page), 1);
}

TEST(E2eSaves, ExitAsksAndYesGoesBackToTheTitle) {
  TempDir dir, game;
  CopyDemoAtItsFirstPage(game.path());
  const std::string input = "1 move 10 10\n" + ClickLines(200, kExit) + ClickLines(206, kYes);
  ProgramResult r = RunGameWithInput(game.path(), dir / "in.txt", input,
                        {"--turns", "300", "--frames", dir / "f", "--every", "100", "--from", "200"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The title picture (demo picture 2) without the message window.
  const FramePicture title = ReadTurnFrame(dir / "f", 300);
  const FramePicture page = ReadTurnFrame(dir / "f", 200);
  ASSERT_EQ(title.w, 1024);
  EXPECT_GT(MaxFrameDifference(title, page), 50);
  const uint8_t* p = title.At(500, 700);
  const uint8_t* q = page.At(500, 700);
  EXPECT_NE(std::vector<uint8_t>(p, p + 3), std::vector<uint8_t>(q, q + 3));
}
}  // namespace
