// Start-up: the install-disc refusal, the window size by desktop, the program folder
// as the game folder, and the disc folder without its volume.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/display_modes.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "core/shell/startup.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/window.h"
#include "state/input_state.h"
#include "state/screen_buffers.h"
#include "tests/engine_reset.h"
#include "tests/test_util.h"

namespace {
// The refusal needs all five names at once, in any letter case: the disc case that lacks only
// redist/dxsetup.exe is let through.
const char* const kInstallFiles[] = {"install.exe", "install.dat", "uninstalla.dat", "uninstallb.dat",
                                     "redist/dxsetup.exe"};

// A name may hold a folder, as redist/dxsetup.exe does, so its parent is made before the file. For
// a plain name the parent is the temporary folder itself and nothing new is made.
void WriteInstallFiles(const TempDir& dir, const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    std::filesystem::create_directories(std::filesystem::path(dir / n).parent_path());
    WriteTextFile(dir / n, "x");
  }
}

// The overrides and the recorded lists belong to the whole process, not to one test. TearDown
// therefore puts them back, and it also runs when an ASSERT ends the test body early.
class Startup : public testing::Test {
 protected:
  void SetUp() override {
    ResetEngineForTest();
    // Taking the list empties it, so boxes left by earlier code cannot upset the counts below.
    TakeRecordedMessageBoxes();
  }
  void TearDown() override {
    SetCdRomOverride(-1);
    SetDesktopSizeOverride(0, 0);
    // The disc test hands over the address of a vector local to its body, which is gone by now, so
    // the pointer must not stay set.
    SetVolumesOverride(nullptr);
    RecordShellOpens(false);
    TakeRecordedMessageBoxes();
    ResetEngineForTest();
  }
};

// Both conditions must hold, the full set of install files and a CD-ROM drive; each of the other
// cases breaks one of them.
TEST_F(Startup, TheInstallDiscIsRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    int cdrom;
    bool refused;
  } cases[] = {
      {"every install file on a disc", {std::begin(kInstallFiles), std::end(kInstallFiles)}, 1, true},
      {"in other case on a disc",
       {"INSTALL.EXE", "Install.Dat", "UNINSTALLA.DAT", "uninstallB.dat", "Redist/DXSetup.exe"},
       1,
       true},
      {"every install file on a hard disk", {std::begin(kInstallFiles), std::end(kInstallFiles)}, 0, false},
      {"one file missing on a disc", {"install.exe", "install.dat", "uninstalla.dat", "uninstallb.dat"}, 1, false},
      {"a disc without install files", {}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteInstallFiles(dir, c.files);
    // The check takes no path and looks in the working folder. Declared after dir, this guard is
    // destroyed before the folder is.
    ScopedWorkingFolder cwd(dir.path());
    SetCdRomOverride(c.cdrom);
    // True means the start may go on, hence the negation.
    EXPECT_EQ(CheckNotRunFromDisc(), !c.refused);
    const auto boxes = TakeRecordedMessageBoxes();
    if (c.refused) {
      // An ASSERT, because boxes[0] is read next.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "CD-ROMドライブから起動はできません。");
      EXPECT_EQ(boxes[0].caption, "確認");
      // The start ends there: nothing is made in the disc's folder.
      EXPECT_FALSE(InitializeEngine());
      // InitializeEngine makes the same check itself and shows the box a second time. The first
      // one was already taken above, so the count is 1 and not 2.
      EXPECT_EQ(TakeRecordedMessageBoxes().size(), 1u);
      EXPECT_FALSE(std::filesystem::exists(dir / "data"));
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
}

// The whole engine start in a dummy-driver window of the game's size, then its end.
TEST_F(Startup, ASmallDesktopGetsThe800By600Window) {
  // The game keeps its own size only on a desktop wider than 1024 and higher than 800: 1025x801
  // just passes, while 1920x800 fails on height and 1024x1200 on width. The scale is 800 / 1024 =
  // 0.78125 even for the 640-wide game, and windowed_width is 1024 for both sizes that keep their
  // own window.
  struct Case {
    int desktop_w, desktop_h, screen_w, screen_h;
    int client_w, client_h;
    float mouse_scale;
    int32_t windowed_width;
  } cases[] = {
      {1024, 768, 1024, 768, 800, 600, 0.78125f, 800},
      {1920, 800, 1024, 768, 800, 600, 0.78125f, 800},
      {1024, 1200, 1024, 768, 800, 600, 0.78125f, 800},
      {1280, 720, 640, 480, 800, 600, 0.78125f, 800},
      {1025, 801, 1024, 768, 1024, 768, 1.0f, 1024},
      {1920, 1080, 640, 480, 640, 480, 1.0f, 1024},
  };
  const int saved_w = ScreenWidth, saved_h = ScreenHeight;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "desktop " << c.desktop_w << "x" << c.desktop_h << ", game " << c.screen_w);
    // The engine starts once per case within a single test, so each case needs its own reset.
    ResetEngineForTest();
    TempDir dir;
    ScopedWorkingFolder cwd(dir.path());
    ScreenWidth = c.screen_w;
    ScreenHeight = c.screen_h;
    // The metrics follow from the width and have to change together with it, before the window and
    // the engine use them.
    ScreenMetrics = MetricsForWidth(c.screen_w);
    SetDesktopSizeOverride(c.desktop_w, c.desktop_h);
    ASSERT_TRUE(InitVideo());
    ASSERT_TRUE(CreateGameWindow("start", c.screen_w, c.screen_h));
    // The engine start works on the main window, so the handle is set between creating the window
    // and InitializeEngine.
    SetMainWindow(GameWindowHandle());
    ASSERT_TRUE(InitializeEngine());
    int w = 0, h = 0;
    GetGameWindowClientSize(&w, &h);
    EXPECT_EQ(w, c.client_w);
    EXPECT_EQ(h, c.client_h);
    EXPECT_FLOAT_EQ(MouseScale, c.mouse_scale);
    EXPECT_EQ(WindowedWidth, c.windowed_width);
    if (c.client_w == 800) {
      // The 800 x 600 window with its frame, centred on the desktop.
      const int ow = 800 + 2 * kDialogFrameWidth, oh = 600 + 2 * kDialogFrameHeight + kCaptionHeight;
      // The two halves are rounded down separately, as in desktop_w / 2 - ow / 2; halving the
      // difference could be one pixel off for odd sizes.
      EXPECT_EQ(WindowedRect.X, c.desktop_w / 2 - ow / 2);
      // Without the lower limit of 0, a framed window higher than the desktop would begin above
      // its top edge.
      EXPECT_EQ(WindowedRect.Y, std::max(0, c.desktop_h / 2 - oh / 2));
      EXPECT_EQ(WindowedRect.Width, ow);
      EXPECT_EQ(WindowedRect.Height, oh);
    }
    // The settings are written in the game's data folder.
    EXPECT_TRUE(std::filesystem::exists(dir / "data/System.odn"));
    // The end runs in the reverse order of the start: the engine goes while its window still
    // exists, and the handle is cleared before the window is destroyed.
    ShutdownEngine();
    SetMainWindow(nullptr);
    DestroyGameWindow();
    ShutdownVideo();
  }
  ScreenWidth = saved_w;
  ScreenHeight = saved_h;
  ScreenMetrics = MetricsForWidth(saved_w);
}

// WinMain in a folder without System.ini goes on in the program's folder (here the test
// program's, which holds no game: the start then fails on the script archives).
TEST_F(Startup, WithoutSystemIniTheProgramFolderIsTheGameFolder) {
  // The name is matched whole and without regard to case: SYSTEM.INI keeps the start folder,
  // system.ini.bak does not.
  struct Case {
    const char* ini;  // the file made in the start folder, or nullptr
    bool moves;
  } cases[] = {{nullptr, true}, {"System.ini", false}, {"SYSTEM.INI", false}, {"system.ini.bak", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "no file");
    TempDir dir;
    // An empty file is enough, since its presence alone decides the folder; the start fails with 1
    // in either case.
    if (c.ini) WriteTextFile(dir / c.ini, "");
    ScopedWorkingFolder cwd(dir.path());
    // Read back through the same function as the later check, so both sides spell the path alike.
    const std::string start = GetWorkingFolder();
    EXPECT_EQ(WinMain(), 1);
    EXPECT_EQ(GetWorkingFolder(), c.moves ? ProgramFolder() : start);
    TakeRecordedMessageBoxes();
  }
}

// The game program copied into a game folder and started elsewhere plays that game.
TEST_F(Startup, TheGameProgramFindsTheGameBesideIt) {
  // The runtime folder is kept apart so that nothing put there can spoil the check that elsewhere
  // stays empty.
  TempDir src, game, elsewhere, runtime;
  WriteTextFile(src / "system.txt", "title = 起動のテスト\nresolution = 640x480\n");
  // The first system script ends the game at once, so the program exits without any input and the
  // story script can be empty.
  WriteTextFile(src / "scripts/system/0000.txt", "%Game_END(1);\n");
  WriteTextFile(src / "scripts/story/0000.txt", "");
  PackFixture(src.path(), game.path());
  // Packing must not have made this file, or finding it after the run would prove nothing.
  ASSERT_FALSE(std::filesystem::exists(game / "data/System.odn"));
  std::filesystem::copy_file(std::string(VNRT_BINARY_DIR) + "/vnrt", game / "vnrt");
  std::filesystem::permissions(game / "vnrt", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  ScopedWorkingFolder cwd(elsewhere.path());
  // env sets the variables for the child alone; the dummy drivers let it run without a display or
  // a sound device.
  const ProgramResult r = RunProgram({"/usr/bin/env", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                      "XDG_RUNTIME_DIR=" + runtime.path(), game / "vnrt"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(game / "data/System.odn")) << "the settings are written beside the program";
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path())) << "nothing is made where it was started";
}

TEST_F(Startup, TheDiscFolderWithoutItsVolumeAsksForTheDisc) {
  RecordShellOpens(true);
  const std::vector<VolumeInfo> none;
  // Neither volume will do: the first has the right label but is no disc, the second is a disc
  // with another label.
  const std::vector<VolumeInfo> others = {{"/media/usb", "BRIMWELL", false}, {"/media/cd", "OTHER", true}};
  const std::vector<VolumeInfo> disc = {{"/media/cd", "OTHER", true}, {"/media/disc", "BRIMWELL", true}};
  for (const std::vector<VolumeInfo>* volumes : {&none, &others}) {
    // The first pass leaves 6 here, which would let the second pass without a new box.
    ConfirmBoxKind = 0;
    GameMode = kModeStory;
    SetVolumesOverride(volumes);
    EXPECT_FALSE(OpenDiscFolder("extra\\movies"));
    EXPECT_EQ(ConfirmBoxKind, 6);
    EXPECT_EQ(PendingDiscFolder(), "extra\\movies");
    EXPECT_TRUE(TakeRecordedShellOpens().empty());
  }
  // The box is not asked for again over itself.
  ConfirmBoxKind = 0;
  // With a confirm box already up the call still fails, but leaves the kind at 0.
  GameMode = kModeConfirm;
  SetVolumesOverride(&none);
  EXPECT_FALSE(OpenDiscFolder("extra"));
  EXPECT_EQ(ConfirmBoxKind, 0);
  GameMode = kModeStory;
  // The labelled volume opens the folder on it.
  SetVolumesOverride(&disc);
  // The search goes past the disc with the other label. The backslash becomes a slash and one is
  // added at the end: extra\movies on /media/disc gives /media/disc/extra/movies/.
  EXPECT_TRUE(OpenDiscFolder("extra\\movies"));
  EXPECT_EQ(ConfirmBoxKind, 0);
  EXPECT_EQ(TakeRecordedShellOpens(), std::vector<std::string>{"/media/disc/extra/movies/"});
}
}  // namespace
