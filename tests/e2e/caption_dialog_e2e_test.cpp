// The full-screen caption bar, the key guard and the sound-settings dialog through the
// headless runner on the demo game: what ends the run, the settings it writes back, the
// frames and the music heard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/game_state.h"
#include "core/settings_files.h"
#include "core/system_ini.h"
#include "core/display_modes.h"
#include "core/keyboard_hook.h"
#include "core/picture_presenter.h"
#include "core/ui_text.h"
#include "platform/presenter.h"
#include "platform/window.h"
#include "screens/sound_dialogs.h"
#include "state/settings.h"
#include "state/system_info.h"
#include "tests/e2e/e2e_util.h"
#include "tests/engine_reset.h"
#include "tests/test_util.h"

namespace {
const std::string kDemoSources = std::string(VNRT_SOURCE_DIR) + "/demo";

// A copy of the demo game, in full screen when asked, with the third voice name or without
// it; its system script 0 goes straight into the story (no title menu), so the music plays
// from the first turns.
void MakeGame(const TempDir& game, bool full_screen, bool third_voice = true) {
  CopyDemoGame(game.path());
  TempDir src, out;
  WriteTextFile(src / "scripts/system/0000.txt", "%SetTitle(\"夢見る街の物語\");\n%LoadAdvScript(0);\n");
  std::string system = ReadTextFile(kDemoSources + "/system.txt");
  if (!third_voice) system = system.substr(0, system.find("voice2"));
  WriteTextFile(src / "system.txt", system);
  WriteTextFile(src / "settings.txt", ReadTextFile(kDemoSources + "/settings.txt") +
                                         (full_screen ? "full_screen = 1\nalt_tab_allowed = 1\n" : "full_screen = 0\n"));
  PackFixture(src.path(), out.path());
  for (const char* f : {"System.ini", "data/System.odn", "data/Flag.odn", "data02.odn"})
    std::filesystem::copy_file(out / f, game / f, std::filesystem::copy_options::overwrite_existing);
}

ProgramResult RunGame(const TempDir& game, const std::string& input, int turns, const std::string& frames = "",
                  const std::string& audio = "") {
  TempDir in;
  WriteTextFile(in / "input.txt", input);
  std::vector<std::string> argv = {VNRT_RUN_PATH, "--turns", std::to_string(turns), "--desktop", "1920x1080",
                                   "--input", in / "input.txt"};
  if (!frames.empty()) argv.insert(argv.end(), {"--frames", frames});
  if (!audio.empty()) argv.insert(argv.end(), {"--audio", audio});
  argv.push_back(game.path());
  return RunProgram(argv);
}

bool Ended(const ProgramResult& r) { return r.out.find("vnrt-run: game ended") != std::string::npos; }

// The settings the run wrote back (read into the engine's records, then put back).
struct Written {
  uint8_t full_screen;
  int32_t music_level;
};
Written ReadWritten(const TempDir& game) {
  Written w{};
  // The settings are keyed by the game's title: System.ini first, then put back.
  const int32_t width = ScreenWidth, height = ScreenHeight;
  char title[sizeof GameTitle], decoded[sizeof DecodedTitle], names[sizeof VoiceChannelNames];
  std::memcpy(title, GameTitle, sizeof title);
  std::memcpy(decoded, DecodedTitle, sizeof decoded);
  std::memcpy(names, VoiceChannelNames, sizeof names);
  {
    ScopedWorkingFolder here(game.path());
    EXPECT_TRUE(ReadSystemIni());
    EXPECT_TRUE(LoadSystemFiles());
    w = {FullScreen, SoundSettings.MusicLevel};
  }
  ScreenWidth = width;
  ScreenHeight = height;
  std::memcpy(GameTitle, title, sizeof title);
  std::memcpy(DecodedTitle, decoded, sizeof decoded);
  std::memcpy(VoiceChannelNames, names, sizeof names);
  ResetEngineForTest();
  return w;
}

// The pointer held in the top strip from turn 1, with the click of the last line.
std::string RestInStrip(int click_turn, int x) {
  std::string s;
  for (int t = 1; t <= click_turn; ++t) s += std::to_string(t) + " move " + std::to_string(x) + " 6\n";
  return s + std::to_string(click_turn) + " click " + std::to_string(x) + " 6\n";
}

constexpr int kCloseX = 1919 - kCaptionBoxWidth / 2;
// Yes of the quit box a few turns on: at (379, 405) of the 1024 x 768 picture, which full
// screen on the 1920 x 1080 desktop shows 1.40625 times as large from x 240.
constexpr const char* kFullScreenYes = "24 move 773 570\n25 click 773 570\n";
constexpr const char* kWindowYes = "12 move 379 405\n13 click 379 405\n";
constexpr int kRestoreX = 1919 - kCaptionBoxWidth - kCaptionBoxWidth / 2;

TEST(CapEndToEnd, TheBarDropsInAfter600MsAndItsBoxesWork) {
  TempDir game;
  MakeGame(game, true);
  // After 18 turns (594 ms) in the strip the click is the game's: the run goes on.
  ProgramResult r = RunGame(game, RestInStrip(19, kCloseX), 30);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(LastLine(r.out), "vnrt-run: turn limit 30 reached");
  // After 20 the bar is up: its close box asks to quit, and Yes ends the run.
  r = RunGame(game, RestInStrip(21, kCloseX), 30);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(LastLine(r.out), "vnrt-run: turn limit 30 reached") << "the close box asks first";
  r = RunGame(game, RestInStrip(21, kCloseX) + kFullScreenYes, 30);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Ended(r)) << r.out;
  // The restore box brings the window back, and the settings say so.
  EXPECT_EQ(ReadWritten(game).full_screen, 1);
  r = RunGame(game, RestInStrip(21, kRestoreX), 25);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(LastLine(r.out), "vnrt-run: turn limit 25 reached");
  EXPECT_EQ(ReadWritten(game).full_screen, 0);
}

TEST(CapEndToEnd, EscWithCtrlOrAltOpensNoQuitBoxInFullScreen) {
  struct Case {
    const char* what;
    bool full_screen;
    const char* input;
    bool ends;
  };
  const Case cases[] = {
      {"alt+esc, full screen", true, "5 key alt down\n6 key escape down\n8 key alt up\n", false},
      {"ctrl+esc, full screen", true, "5 key ctrl down\n6 key escape down\n8 key ctrl up\n", false},
      {"esc, full screen", true, "6 key escape down\n", true},
      {"ctrl+esc in a window", false, "5 key ctrl down\n6 key escape down\n8 key ctrl up\n", true},
  };
  // A quit box that opened is answered Yes, which ends the run; without the box the click
  // lands on the page.
  for (const Case& c : cases) {
    TempDir game;
    MakeGame(game, c.full_screen);
    const ProgramResult r =
        RunGame(game, std::string(c.input) + "9 key escape up\n" + (c.full_screen ? kFullScreenYes : kWindowYes), 30);
    ASSERT_EQ(r.exit_code, 0) << c.what << r.err;
    EXPECT_EQ(Ended(r), c.ends) << c.what << ": " << r.out;
  }
}

// The dialog's controls on the demo's 1024 × 768 screen, in client pixels of its window.
struct DialogPlaces {
  int music_x, music_y, stop5_x, ok_x, cancel_x, button_y, caption_x, caption_y, bottom_y;
};
DialogPlaces PlacesOf(int dialog) {
  const int32_t w = ScreenWidth, h = ScreenHeight, d = SoundDialogState.Dialog;
  ScreenWidth = 1024;
  ScreenHeight = 768;
  SoundDialogState.Dialog = dialog;
  const SoundDialogRect check = SoundDialogCheckRect(0);
  const SoundDialogRect ok = SoundDialogOkRect(), cancel = SoundDialogCancelRect();
  DialogPlaces p{check.x + 8, check.y + check.h / 2, SoundDialogSliderX(0, 5), ok.x + ok.w / 2, cancel.x + cancel.w / 2,
                 ok.y + ok.h / 2, check.x + 100, check.y - 20, ok.y + ok.h + 8};
  ScreenWidth = w;
  ScreenHeight = h;
  SoundDialogState.Dialog = d;
  return p;
}

std::string At(int turn, const char* what, int x, int y) {
  return std::to_string(turn) + " " + what + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

TEST(CapEndToEnd, TheSoundDialogSetsTheMusicLiveAndOkOrCancelDecide) {
  const DialogPlaces p = PlacesOf(109);
  TempDir game, out;
  MakeGame(game, false);
  const std::string input = "10 command 40005\n" + At(20, "click", p.music_x, p.music_y) +
                            At(30, "click", p.music_x, p.music_y) + At(40, "click", p.stop5_x, p.music_y) +
                            At(50, "click", p.cancel_x, p.button_y);
  ProgramResult r = RunGame(game, input, 60, out / "frames", out / "heard.wav");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Cancel keeps level 10.
  EXPECT_EQ(ReadWritten(game).music_level, 10);
  const WavSound s = ReadWavFile(out / "heard.wav");
  ASSERT_EQ(s.channels, 2);
  auto turns = [&](int from, int to) { return WindowRms(s, 0, from * 0.033, to * 0.033); };
  // The demo's chord loop changes its loudness from chord to chord: the levels are compared
  // over windows of the same chords (level 10 from turn 30 and from turn 50).
  const double at_10 = turns(32, 39);
  ASSERT_GT(at_10, 100.0);
  EXPECT_GT(turns(12, 19), 100.0) << "the music plays while the dialog opens";
  EXPECT_LT(turns(22, 29), at_10 * 0.01) << "the music box silences the music";
  EXPECT_NEAR(turns(42, 49) / at_10, std::pow(10.0, -7.5 / 20.0), 0.04) << "stop 5 is 7.5 dB below level 10";
  EXPECT_NEAR(turns(52, 59) / at_10, 1.0, 0.05) << "Cancel brings back level 10";

  // The panel is up from the command to Cancel, and the script does not step meanwhile.
  const FramePicture open_a = ReadTurnFrame(out / "frames", 12);
  const FramePicture open_b = ReadTurnFrame(out / "frames", 19);
  const FramePicture before = ReadTurnFrame(out / "frames", 9);
  const FramePicture after = ReadTurnFrame(out / "frames", 55);
  auto caption = [&](const FramePicture& f) {
    const uint8_t* px = f.At(p.caption_x, p.caption_y);
    return px[0] == 0x0a && px[1] == 0x4a && px[2] == 0x8a;
  };
  EXPECT_FALSE(caption(before));
  EXPECT_TRUE(caption(open_a));
  EXPECT_TRUE(caption(open_b));
  EXPECT_FALSE(caption(after));
  EXPECT_EQ(open_a.rgba, open_b.rgba);

  // OK stores the slider's level.
  TempDir game2;
  MakeGame(game2, false);
  r = RunGame(game2, "10 command 40005\n" + At(12, "click", p.stop5_x, p.music_y) + At(14, "click", p.ok_x, p.button_y), 20);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadWritten(game2).music_level, 5);
}

TEST(CapEndToEnd, AnEmptyThirdVoiceNameGivesTwoVoiceRows) {
  const DialogPlaces three = PlacesOf(109), two = PlacesOf(106);
  ASSERT_LT(two.bottom_y, three.bottom_y);
  const int y = three.bottom_y - 12;  // inside the three-row panel only
  for (bool third : {true, false}) {
    TempDir game, out;
    MakeGame(game, false, third);
    const ProgramResult r = RunGame(game, "3 command 40005\n", 5, out / "frames");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const FramePicture f = ReadTurnFrame(out / "frames", 5);
    const uint8_t* px = f.At(three.caption_x, y);
    const bool panel = px[0] == 0xd4 && px[1] == 0xd0 && px[2] == 0xc8;
    EXPECT_EQ(panel, third) << (third ? "three rows" : "two rows");
  }
}
}  // namespace

namespace {
// The bar through the presenter into a real (dummy-driver) window over a 1920 × 1080
// desktop: the top rows show it across the whole width, the picture goes on below.
TEST(CapEndToEnd, TheBarIsDrawnOverTheTopRowsOfTheDesktop) {
  const int saved_w = ScreenWidth, saved_h = ScreenHeight;
  const int32_t saved_windowed = WindowedWidth;
  char saved_title[sizeof GameTitle];
  std::memcpy(saved_title, GameTitle, sizeof GameTitle);
  ScreenWidth = 1024;
  ScreenHeight = 768;
  WindowedWidth = 1024;
  std::strcpy(GameTitle, "Title");
  ASSERT_TRUE(InitVideo());
  ASSERT_TRUE(CreateGameWindow("caption", 1024, 768));
  ShowGameWindow();
  SetDesktopSizeOverride(1920, 1080);
  CheckDesktopAspect();
  ASSERT_EQ(InitDirect3D(1024, 768, 1), 0);
  FullScreen = 1;
  EnterFullScreen();
  ShowCaptionBar();
  std::vector<uint8_t> frame(size_t(1024) * 768 * 3 + 8, 0x40);
  SetPresentCapture(true);
  ASSERT_TRUE(PresentFrameDirect3D(0, frame.data()));
  ASSERT_TRUE(PresentPendingFrame());
  std::vector<uint8_t> shown;
  int sw = 0, sh = 0;
  const bool captured = TakeCapturedFrame(&shown, &sw, &sh);
  SetPresentCapture(false);
  RemoveCaptionBar();
  ReleaseDirect3D();
  DestroyGameWindow();
  ShutdownVideo();
  SetDesktopSizeOverride(0, 0);
  ResetEngineForTest();
  ScreenWidth = saved_w;
  ScreenHeight = saved_h;
  WindowedWidth = saved_windowed;
  std::memcpy(GameTitle, saved_title, sizeof GameTitle);
  ASSERT_TRUE(captured);
  ASSERT_EQ(sw, 1920);
  ASSERT_EQ(sh, 1080);
  auto at = [&](int x, int y) { return &shown[(size_t(y) * sw + x) * 4]; };  // B, G, R, A
  auto is = [](const uint8_t* p, const uint8_t bgr[3]) { return p[0] == bgr[0] && p[1] == bgr[1] && p[2] == bgr[2]; };
  EXPECT_TRUE(is(at(600, 10), kUiCaption)) << "the caption across the desktop";
  EXPECT_TRUE(is(at(1800, 10), kUiCaption)) << "between the title and the boxes";
  EXPECT_TRUE(is(at(1920 - kCaptionBoxWidth + 3, 4), kUiFace)) << "the close box";
  EXPECT_TRUE(is(at(1920 - 3 * kCaptionBoxWidth + 3, 4), kUiFace)) << "the minimise box";
  const uint8_t blue_of_icon[3] = {0xc8, 0x6c, 0x20};
  EXPECT_TRUE(is(at(3 + 1, 3 + 1), blue_of_icon)) << "the icon";
  EXPECT_FALSE(is(at(600, kCaptionHeight + 2), kUiCaption)) << "the picture below the strip";
}
}  // namespace
