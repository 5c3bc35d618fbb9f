/*
 * Switches the game window between its windowed form and a desktop-size one, and presents single
 * frames directly. Both full-screen entries set FullScreenPresent, let SetUpDesktopFullScreen size
 * the device and choose the scales, then place the window; ReturnWindowFromFullScreen goes back by
 * WindowedRect and the StretchedFullScreen flag left from entry. The desktop getters answer from
 * stored values, so CheckDesktopAspect has to run before them.
 */
#include "core/display_modes.h"

#include <cstring>

#include "core/picture_presenter.h"
#include "core/scene_lock.h"
#include "platform/presenter.h"
#include "platform/window.h"
#include "platform/clock.h"
#include "state/game_state.h"
#include "state/screen_buffers.h"

namespace {
void PlaceOverDesktop(bool topmost) {
  SetGameWindowCoversDesktop(true);
  ShowGameWindow();
  SetGameWindowTopmost(topmost);
  FocusGameWindow();
  RestoreGameWindow();
}

// Steps shared by both full-screen entries: the stretched flag, the windowed device over
// the whole desktop and the pointer scale.
void SetUpDesktopFullScreen() {
  int sw = 0, sh = 0;
  GetDesktopSize(&sw, &sh);
  // Equal at about 5:4: 1280 x 1024 gives 256 = 256, while 1920 x 1080 gives 384 against 270.
  StretchedFullScreen = (sw / 5 == sh / 4) ? 1 : 0;
  SetWindowMode(true, false, float(sw), float(sh));
  // 1024-wide games as the original; the others are scaled to the desktop height.
  MouseScale = ScreenWidth == 1024 || ScreenHeight <= 0 ? float(sh) / 768.0f : float(sh) / float(ScreenHeight);
}

// A staging frame at (0, 0) unscaled, presented at once on the main thread.
void PresentUnscaled(uint8_t* staging) {
  PresentLayout l;
  l.picture_width = ScreenWidth;
  l.picture_height = ScreenHeight;
  l.backbuffer_width = PresenterState.Params.backbuffer_width;
  l.backbuffer_height = PresenterState.Params.backbuffer_height;
  SubmitStagingFrame(staging, l);
  // On any other thread the frame is only submitted here and stays pending.
  if (IsMainThread()) PresentPendingFrame();
}
}  // namespace

void EnterFullScreen() {
  SceneLockGuard lock;
  ClearAndPresent();
  PresenterState.FullScreenPresent = 1;
  SetGameWindowBorderless(true);
  SetUpDesktopFullScreen();
  PlaceOverDesktop(true);
}

// Unlike EnterFullScreen, takes no scene lock itself, clears nothing and leaves the border style
// alone.
void EnterFullScreenNoTopmost() {
  PresenterState.FullScreenPresent = 1;
  SetUpDesktopFullScreen();
  PlaceOverDesktop(false);
}

void PrepareFullScreen() { SaveOtherWindowPlacements(); }

void ReturnWindowFromFullScreen() {
  SetWindowMode(true, false, float(ScreenWidth), float(ScreenHeight));
  SetGameWindowCoversDesktop(false);
  SetGameWindowBorderless(false);
  if (StretchedFullScreen) ResetScreenScale();
  if (WindowedRect.Width < 1024) MouseScale = 0.78125f;
  FocusGameWindow();
  SetGameWindowTopmost(false);
  SetGameWindowPosition(WindowedRect.X, WindowedRect.Y);
  ShowGameWindow();
}

// A flag, not a count: with nested pairs the first EndModeSwitch ends them all.
void BeginModeSwitch() { ModeSwitching = 1; }
void EndModeSwitch() { ModeSwitching = 0; }
bool IsModeSwitching() { return ModeSwitching != 0; }
void RestoreWindowsAfterFullScreen() { RestoreOtherWindowPlacements(); }

void CheckDesktopAspect() {
  int w = 0, h = 0;
  GetDesktopSize(&w, &h);
  DesktopSize = {w, h};
  // 5:4 counts as well, and the division drops remainders: 1366 x 1024 passes as 341 = 341.
  DesktopAspect4x3 = (w / 4 == h / 3) || (w / 5 == h / 4) ? 1 : 0;
}

bool IsDesktopAspect4x3() { return DesktopAspect4x3 != 0; }
void SetDesktopAspect4x3() { DesktopAspect4x3 = 1; }
int32_t GetDesktopWidth() { return DesktopSize.Width; }
int32_t GetDesktopHeight() { return DesktopSize.Height; }

void SaveOtherWindowPlacements() {}
void RestoreOtherWindowPlacements() {}

void PresentFrameGdi() {
  if (!FrameBuffer || !DibBits) return;
  const size_t bytes = size_t(ScreenWidth) * size_t(ScreenHeight) * 3;
  std::memcpy(DibBits, FrameBuffer, bytes);
  if (uint8_t* staging = AcquireStagingFrame()) {
    ConvertFrameForPresent(DibBits, staging, ScreenWidth, ScreenHeight);
    PresentUnscaled(staging);
  }
  // Runs even when no staging frame was available, so the next picture starts from black; DibBits
  // keeps the copy.
  std::memset(FrameBuffer, 0, bytes);
}

void BlackOutWindow() {
  if (uint8_t* staging = AcquireStagingFrame()) {
    std::memset(staging, 0, size_t(ScreenWidth) * size_t(ScreenHeight) * 4);
    PresentUnscaled(staging);
  }
}
