/*
 * Brings the program up, runs the message loop and takes everything down again. WinMain reads the
 * scripts and System.ini, takes the single-instance lock and makes the window before
 * InitializeEngine builds sound, buffers, the render thread and Direct3D on top of them.
 * ShutdownEngine stops the render thread before it frees what a frame may use. The options have to
 * be set before WinMain is entered, since it reads them for the clock and the random seed.
 */
#include "core/shell/startup.h"

#include <algorithm>

#include "core/cpu.h"
#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/post_effects.h"
#include "core/keyboard_hook.h"
#include "core/shell/main_loop.h"
#include "core/picture_presenter.h"
#include "core/shell/render_thread.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/settings_files.h"
#include "core/system_ini.h"
#include "core/display_modes.h"
#include "input/confirm_box.h"
#include "media/file_movie.h"
#include "media/jpeg_movie.h"
#include "media/memory_movie.h"
#include "media/sound_device.h"
#include "media/sound_lines.h"
#include "platform/clock.h"
#include "platform/failure_log.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/window.h"
#include "scene/characters.h"
#include "scene/frame_update.h"
#include "scene/message_font.h"
#include "scene/name_plate.h"
#include "scene/transition.h"
#include "scene/window_layout.h"
#include "screens/backlog.h"
#include "screens/option_screen.h"
#include "state/parts.h"
#include "screens/save_menu.h"
#include "script/executor.h"
#include "script/flow_commands.h"
#include "script/message_commands.h"
#include "script/movie_script.h"
#include "script/script_store.h"

#include <cstring>

namespace {
StartupOptions g_options;

// WindowedRect holds outer sizes while the window is made with client sizes; these two convert
// from client to outer.
int OuterWidth(int client_width) { return client_width + 2 * kDialogFrameWidth; }
int OuterHeight(int client_height) { return client_height + 2 * kDialogFrameHeight + kCaptionHeight; }
}  // namespace

void SetStartupOptions(const StartupOptions& options) { g_options = options; }

// The top edge is kept at 0 or below it, so the caption stays on the desktop: an outer height of
// 800 on a 768 high desktop gives 384 - 400 = -16, which becomes 0. The left edge may be negative.
void CentreOnDesktop(int outer_width, int outer_height, int* x, int* y) {
  int dw = 0, dh = 0;
  GetDesktopSize(&dw, &dh);
  *x = dw / 2 - outer_width / 2;
  *y = std::max(0, dh / 2 - outer_height / 2);
}

bool CheckNotRunFromDisc() {
  static const char* const kInstallFiles[] = {"install.exe", "install.dat", "uninstalla.dat", "uninstallb.dat",
                                              "redist\\dxsetup.exe"};
  int found = 0;
  for (const char* f : kInstallFiles) found += FileExists(f) ? 1 : 0;
  // All five files must be present and the folder must be on a CD-ROM drive. The 5 is the length
  // of the list above and has to change with it.
  if (found == 5 && IsFolderOnCdRom(GetWorkingFolder())) {
    ReportFailure(GetWorkingFolder(), "the game folder lies on an install disc, where it does not start");
    ShowMessageBox(Sjis("CD-ROMドライブから起動はできません。"), Sjis("確認"));
    return false;
  }
  return true;
}

// Both failure returns come before the buffers and the render thread exist, which is why WinMain
// does not call ShutdownEngine after a failure. A new failure return further down would have to
// undo those steps itself.
bool InitializeEngine() {
  if (!CheckNotRunFromDisc()) return false;
  CheckDesktopAspect();
  std::memset(TransitionTable, 0, sizeof TransitionTable);
  std::memset(ButtonList, 0, sizeof ButtonList);
  if (!DirectoryExists("data")) MakeDirectory("data");
  if (!CreateSoundDevice()) return false;
  if (!LoadSystemFiles()) ApplyBuiltInSettings();
  CreateScreenBuffers();
  StartRenderThread();
  CreateMessageFont();
  ResetGameState();
  SaveOtherWindowPlacements();
  MouseScale = 1.0f;
  int dw = 0, dh = 0;
  GetDesktopSize(&dw, &dh);
  // Both sizes must be strictly larger: a 1280 x 800 desktop still gets the 800 x 600 window.
  // Otherwise the rectangle set by WinMain stays in use.
  if (dw > 1024 && dh > 800) {
    WindowedWidth = 1024;
  } else {
    WindowedWidth = 800;
    SetGameWindowClientSize(800, 600);
    int x = 0, y = 0;
    CentreOnDesktop(OuterWidth(800), OuterHeight(600), &x, &y);
    // This equals 800 / 1024, the ratio of the two windowed widths.
    MouseScale = 0.78125f;
    WindowedRect = {x, y, OuterWidth(800), OuterHeight(600)};
  }
  InitDirect3D(ScreenWidth, ScreenHeight, 1);
  SetGameWindowPosition(WindowedRect.X, WindowedRect.Y);
  if (FullScreen) {
    ShowGameWindow();
    PrepareFullScreen();
    AltTabAllowed = 1;
    EnterFullScreen();
  }
  Direct3DPresent = 1;
  SaveSystemFiles();
  RestoreGameWindow();
  AtomicStore(RenderEnabled, uint8_t(1));
  NameTemplateLoaded = 0;
  SkipForbidden = 0;
  SystemLocked = 0;
  MovieBackgroundRecord = MovieBackgroundRecordData{};
  WindowOptionFlag = 0;
  NoOpHook(0);
  return true;
}

bool ShutdownEngine() {
  // The slideshow loader writes LayerImage1: it ends before the buffers go.
  JoinSlideshowLoader();
  // Held to the end: no frame is drawn after this point.
  LockLogic();
  CloseAviFrameReader();
  CloseJpegMovie();
  FreeSaveMenu();
  if (Rec(kRecBackground).State & kStateLoopingMovie) Rec(kRecBackground).State &= ~kStateLoopingMovie;
  for (int line = 0; line < kSoundLineCount; ++line) StopSoundLine(line);
  ShutdownSound();
  SaveSystemFiles();
  // The logic lock is still held here, so StopRenderThread tells a frame waiting for the scene to
  // give up; otherwise the join could wait forever. The buffers below are freed only after the
  // thread has ended.
  StopRenderThread();
  ReleaseScreenBuffers();
  FreeNameWindow();
  FreeWindowImages();
  FreeCharacterLayers();
  FreeBaseFaceCharacters();
  DestroyMessageFont();
  FreeBacklog();
  ReleaseDirect3D();
  FreeImageScratch();
  FreePartPictures();
  NoOpHook(1);
  UnlockLogic();
  return true;
}

int WinMain() {
  MarkMainThread();
  // Clock and lockstep are chosen before InitializeEngine starts the render thread, which picks
  // its kind of loop from the lockstep flag.
  UseVirtualClock(g_options.lockstep);
  SetLockstep(g_options.lockstep);
  // The blends need the probe before anything is drawn.
  ProbeCpu();
  if (!FileExists("System.ini")) SetWorkingFolder(ProgramFolder());
  if (!LoadScriptSets()) return 1;
  if (!ReadSystemIni()) return 1;
  AtomicStore(QuitRequested, int32_t(0));

  if (!AcquireInstanceLock(GameTitle)) {
    ShowMessageBox(Sjis("既に起動しています。"), Sjis("警告"));
    return -1;
  }
  if (!InitVideo() || !CreateGameWindow(GameTitle, ScreenWidth, ScreenHeight)) {
    ShowMessageBox(Sjis("ウィンドウを作成できません。"), Sjis("エラー"));
    ReleaseInstanceLock();
    ReleaseScriptSets();
    return 1;
  }
  SetMainWindow(GameWindowHandle());
  StopTextInput();
  int x = 0, y = 0;
  CentreOnDesktop(OuterWidth(ScreenWidth), OuterHeight(ScreenHeight), &x, &y);
  WindowedRect = {x, y, OuterWidth(ScreenWidth), OuterHeight(ScreenHeight)};

  if (!InitializeEngine()) {
    DestroyGameWindow();
    ShutdownVideo();
    ReleaseInstanceLock();
    ReleaseScriptSets();
    return 2;
  }
  // A separate flag marks a given seed, so 0 can be used as a fixed seed too.
  SeedRandom(g_options.has_seed ? g_options.seed : NowMs());
  SetTimerResolution(true);
  AtomicStore(RenderEnabled, uint8_t(1));
  FocusGameWindow();
  InstallKeyboardHook();

  RunMessageLoop();

  RemoveKeyboardHook();
  SetTimerResolution(false);
  ReleaseScriptSets();
  ShutdownEngine();
  // Runs after ShutdownEngine has joined the render thread, so no frame can still be drawing these
  // images.
  FreeOptionImages();
  ReleaseWindowMovie();
  DestroyGameWindow();
  ShutdownVideo();
  ReleaseInstanceLock();
  return 0;
}

