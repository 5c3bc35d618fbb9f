// The full-screen caption bar: it drops in over the top strip when the pointer rests
// there, offers the minimise, restore and close boxes, and leaves with the pointer.
#include <cstring>
#include <vector>

#include "core/display_modes.h"
#include "core/game_state.h"
#include "core/keyboard_hook.h"
#include "core/picture_presenter.h"
#include "core/scene_lock.h"
#include "core/ui_text.h"
#include "input/confirm_box.h"
#include "media/file_movie.h"
#include "platform/clock.h"
#include "platform/presenter.h"
#include "platform/window.h"
#include "resources/app_icon.h"
#include "state/display.h"
#include "state/modes.h"
#include "state/settings.h"
#include "state/system_info.h"

namespace {
// UpdateCaptionBarHover times how long the pointer stays in the top strip; once the deadline has
// passed, ShowCaptionBar paints the bar into a pixel buffer and hands it to the presenter as a
// strip. From then on WatchCaptionBar polls the pointer and takes the bar down when it leaves,
// while CaptionBarPress turns clicks on the strip into commands for CaptionBarDlgProc.
// CaptionBarState carries the hover times and flags between these calls, and RemoveCaptionBar is
// the common way back to the idle state.
constexpr uint8_t kBarLight[3] = {0xd8, 0xa6, 0x6e};

// Painting and hit testing both take their width from here, so a press is judged against the same
// right edge the boxes were drawn from.
int StripWidth() {
  int w = 0, h = 0;
  GetDesktopSize(&w, &h);
  return w;
}

void DrawBox(const UiCanvas& c, int x, CaptionPart part) {
  const int top = 2, size_w = kCaptionBoxWidth - 4, size_h = kCaptionHeight - 4;
  FillUiRect(c, x + 2, top, size_w, size_h, kUiFace);
  FillUiRect(c, x + 2, top + size_h - 1, size_w, 1, kUiShade);
  FillUiRect(c, x + 2 + size_w - 1, top, 1, size_h, kUiShade);
  const int cx = x + kCaptionBoxWidth / 2, cy = kCaptionHeight / 2;
  switch (part) {
    case CaptionPart::Minimize:
      FillUiRect(c, cx - 4, cy + 3, 8, 2, kUiBlack);
      break;
    case CaptionPart::Restore:
      // Two overlapping windows: the first two fills are the top and right edges of the rear one,
      // the other four the full outline of the front one.
      FillUiRect(c, cx - 2, cy - 6, 8, 2, kUiBlack);
      FillUiRect(c, cx + 5, cy - 6, 1, 6, kUiBlack);
      FillUiRect(c, cx - 5, cy - 3, 8, 2, kUiBlack);
      FillUiRect(c, cx - 5, cy - 3, 1, 8, kUiBlack);
      FillUiRect(c, cx + 2, cy - 3, 1, 8, kUiBlack);
      FillUiRect(c, cx - 5, cy + 4, 8, 1, kUiBlack);
      break;
    case CaptionPart::Close:
      // Nine rows form a cross from two diagonals, each two pixels wide: i = -4 fills columns cx -
      // 5 and cx + 3 onward, and at i = 0 both strokes meet at cx - 1.
      for (int i = -4; i <= 4; ++i) {
        FillUiRect(c, cx + i - 1, cy + i, 2, 1, kUiBlack);
        FillUiRect(c, cx - i - 1, cy + i, 2, 1, kUiBlack);
      }
      break;
    default:
      break;
  }
}

// The bar's pixels: ground, icon, title and the three boxes.
std::vector<uint8_t> PaintCaptionBar(int width) {
  std::vector<uint8_t> pixels(size_t(width) * kCaptionHeight * 4);
  UiCanvas c{pixels.data(), width, kCaptionHeight, 4, false};
  FillUiRect(c, 0, 0, width, kCaptionHeight, kUiCaption);
  FillUiRect(c, 0, 0, width, 1, kBarLight);
  for (int y = 0; y < kAppIconSize; ++y) {
    for (int x = 0; x < kAppIconSize; ++x) {
      uint8_t bgr[3];
      // Where AppIconColor returns false the pixel is skipped, so the bar's ground shows through
      // the icon.
      if (AppIconColor(kAppIconRows[y][x], bgr)) FillUiRect(c, 3 + x, 3 + y, 1, 1, bgr);
    }
  }
  // One byte more than GameTitle, zero-filled, so the text is terminated even if the title uses
  // its whole array.
  char title[sizeof GameTitle + 1] = {};
  std::memcpy(title, GameTitle, sizeof GameTitle);
  DrawUiText(c, title, 3 + kAppIconSize + 4, 16, kUiWhite);
  DrawBox(c, width - 3 * kCaptionBoxWidth, CaptionPart::Minimize);
  DrawBox(c, width - 2 * kCaptionBoxWidth, CaptionPart::Restore);
  DrawBox(c, width - kCaptionBoxWidth, CaptionPart::Close);
  return pixels;
}

void HideBar() { SetPresentStrip(nullptr, 0, 0); }

// Closing by a command: the watcher stops and the bar goes.
void CloseBar() { RemoveCaptionBar(); }
}  // namespace

// May be called with no bar up. Clearing HoverStart also cancels a hover still being timed, so the
// next one has to wait its full time again.
void RemoveCaptionBar() {
  HideBar();
  CaptionBarState.BarShown = 0;
  CaptionBarState.HoverStart = 0;
  CaptionBarState.WatcherRunning = 0;
}

// The y argument counts only while the bar is up; otherwise the pointer is read afresh.
void UpdateCaptionBarHover(int, int y) {
  if (CaptionBarState.BarShown) {
    if (y <= kCaptionHeight) return;
    RemoveCaptionBar();
    return;
  }
  int px = 0, py = 0;
  GetPointerPosition(&px, &py);
  if (py < kCaptionHeight && !IsGameWindowMinimized()) {
    const uint32_t now = NowMs();
    // Zero means no hover is being timed. The first call in the strip only sets the deadline, so a
    // later call is needed to show the bar.
    if (CaptionBarState.HoverStart == 0) {
      CaptionBarState.HoverStart = now;
      CaptionBarState.HoverDeadline = now + kCaptionHoverMs;
      return;
    }
    CaptionBarState.HoverStart = now;
    // The signed difference survives the clock's wrap: with a deadline of 0xFFFFFFF0 and now at
    // 0x10 it is 32, which counts as past.
    if (int32_t(now - CaptionBarState.HoverDeadline) > 0) {
      ShowCaptionBar();
      CaptionBarState.BarShown = 1;
      CaptionBarState.WatcherRunning = 1;
      CaptionBarState.WatchDue = now + kCaptionWatchMs;
    }
    return;
  }
  RemoveCaptionBar();
}

void ShowCaptionBar() {
  if (HasPresentStrip()) return;
  SceneLockGuard lock;
  // While this is set, CloseCaptionBarOnDeactivate ignores a loss of activation, which would
  // otherwise remove the bar and minimise the game during its creation.
  CaptionBarState.BeingCreated = 1;
  const int width = StripWidth();
  const std::vector<uint8_t> pixels = PaintCaptionBar(width);
  SetPresentStrip(pixels.data(), width, kCaptionHeight);
  CaptionBarState.BeingCreated = 0;
}

void WatchCaptionBar() {
  // Runs before the watcher test, so the keyboard grab is kept up to date even with no bar on
  // screen.
  UpdateKeyboardGrab();
  if (!CaptionBarState.WatcherRunning) return;
  const uint32_t now = NowMs();
  if (int32_t(now - CaptionBarState.WatchDue) < 0) return;
  CaptionBarState.WatchDue = now + kCaptionWatchMs;
  int x = 0, y = 0;
  GetPointerPosition(&x, &y);
  if (y >= kCaptionHeight) {
    FocusGameWindow();
    RemoveCaptionBar();
  }
}

void CaptionBarDlgProc(CaptionCommand command) {
  switch (command) {
    case CaptionCommand::Minimize:
      CloseBar();
      MinimizeGameWindow();
      break;
    case CaptionCommand::Close:
      CloseBar();
      // With the confirm box already open or the window minimised, the command ends with the bar
      // removed and no second box.
      if (GameMode == kModeConfirm || IsGameWindowMinimized()) return;
      OpenConfirmBox(2, 0);
      break;
    case CaptionCommand::Restore:
    case CaptionCommand::DoubleClick:
      if (FullScreen == 1) ReturnToWindow();
      break;
  }
}

// True means the bar has taken the press. A single click on the caption is taken too, though it
// does nothing.
bool CaptionBarPress(int x, int y, int clicks) {
  if (!CaptionBarState.BarShown || !HasPresentStrip()) return false;
  switch (HitCaptionStrip(x, y, StripWidth())) {
    case CaptionPart::None: return false;
    case CaptionPart::Caption:
      if (clicks == 2) CaptionBarDlgProc(CaptionCommand::DoubleClick);
      return true;
    case CaptionPart::Minimize: CaptionBarDlgProc(CaptionCommand::Minimize); return true;
    case CaptionPart::Restore: CaptionBarDlgProc(CaptionCommand::Restore); return true;
    case CaptionPart::Close: CaptionBarDlgProc(CaptionCommand::Close); return true;
  }
  return false;
}

void CloseCaptionBarOnDeactivate() {
  if (CaptionBarState.BeingCreated) return;
  RemoveCaptionBar();
  MinimizeGameWindow();
}

void ReturnToWindow() {
  BeginModeSwitch();
  CloseBar();
  ClearFullScreenPresent();
  FullScreen = 0;
  {
    // The inner block limits the lock to the movie stop and the window changes; it is released
    // before the keyboard grab is updated and the mode switch ends.
    SceneLockGuard lock;
    StopFileMovie();
    SetWindowMode(true, false, float(ScreenWidth), float(ScreenHeight));
    SetGameWindowCoversDesktop(false);
    SetGameWindowBorderless(false);
    if (StretchedFullScreen) ResetScreenScale();
    // The windowed size of start-up: the small-desktop window is 800 wide.
    SetGameWindowClientSize(WindowedRect.Width - 2 * kDialogFrameWidth,
                            WindowedRect.Height - 2 * kDialogFrameHeight - kCaptionHeight);
    MouseScale = WindowedWidth == 800 ? 0.78125f : 1.0f;
    FocusGameWindow();
    SetGameWindowTopmost(false);
    SetGameWindowPosition(WindowedRect.X, WindowedRect.Y);
    ShowGameWindow();
  }
  UpdateKeyboardGrab();
  EndModeSwitch();
}
