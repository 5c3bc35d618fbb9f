/*
 * Turns platform events into game actions and keeps the window, keyboard hook and device in step
 * with activation. MainWindowProc gives an open sound dialog first claim on input, then passes
 * clicks, wheel turns and commands to the input code and focus changes to Activate. Activate
 * branches on FullScreen, and g_active filters out repeated activation events.
 */
#include "core/shell/window_events.h"

#include "core/display_modes.h"

#include <cstring>

#include "core/game_state.h"
#include "core/keyboard_hook.h"
#include "core/shell/main_loop.h"
#include "core/picture_presenter.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "input/confirm_box.h"
#include "input/pointer_input.h"
#include "input/system_commands.h"
#include "media/file_movie.h"
#include "platform/clock.h"
#include "platform/presenter.h"
#include "scene/transition.h"
#include "screens/sound_dialogs.h"
#include "state/mode_table.h"
#include "state/scene_changes.h"

namespace {
// Whether the window counts as active (the last activation message sent).
bool g_active = false;

// A click while skipping in the story only stops the skip.
bool CancelSkip() {
  // Applies only while SkipFlag is set and the mode is not above kModeReplay; otherwise false lets
  // the caller handle the click normally.
  if (!SkipFlag || GameMode > kModeReplay) return false;
  Rec(kRecButtonHighlight).State = 0;
  SkipFlag = 0;
  NotifyModeChange(GetMainWindow(), 0x800);
  return true;
}

void FullScreenSwitch() {
  FullScreen = 1;
  AltTabAllowed = 1;
  SceneLockGuard lock;
  StopFileMovie();
  EnterFullScreen();
}

void OnWheel(int delta) {
  if (delta == 0) return;  // a horizontal-only turn
  // The mode's own wheel handler comes first; modes without one turn the wheel into a history
  // command.
  if (const WheelHandler wheel = ModeRowOf(GameMode).Wheel) wheel(delta);
  else DoSystemCommand(GetMainWindow(), delta > 0 ? kCommandHistoryOlder : kCommandHistoryNewer);
}

// The window grew beyond its windowed size (a window manager's maximise or tiling).
void OnResized(int client_width) {
  if (FullScreen != 0 || AltTabAllowed != 1 || ModeSwitching != 0) return;
  // The client width is converted to an outer width because WindowedRect stores outer sizes. Only
  // growth in width counts; a change in height alone is ignored.
  if (client_width + 2 * kDialogFrameWidth <= WindowedRect.Width) return;
  if (TestDevice()) {
    SetGameWindowTopmost(false);
    SetGameWindowClientSize(WindowedRect.Width - 2 * kDialogFrameWidth,
                            WindowedRect.Height - 2 * kDialogFrameHeight - kCaptionHeight);
    SetGameWindowPosition(WindowedRect.X, WindowedRect.Y);
    ShowGameWindow();
  } else {
    FullScreenSwitch();
  }
}

// Declared early because DeactivateWindowed calls it and it in turn calls DeactivateWindowed.
void Activate(bool active);

// While the caption bar is up, presses in the top strip belong to it.
bool InCaptionBar(const PlatformEvent& ev) {
  return CaptionBarState.BarShown && ev.y >= 0 && ev.y < kCaptionHeight;
}

void ActivateWindowed() {
  OnMouseMove();
  ArmClickGuard();
  SceneLockGuard lock;
  InstallKeyboardHook();
  int w = 0, h = 0;
  GetDesktopSize(&w, &h);
  // A desktop size different from the stored one switches to full screen, and with FullScreen at 1
  // the restoring of the client size below is skipped.
  if (w != DesktopSize.Width || h != DesktopSize.Height) {
    // The display mode changed while the game was inactive.
    FullScreen = 1;
    if (ScreenWidth == 800) EnterFullScreenNoTopmost();
    if (ScreenWidth == 1024) return;
  }
  RecoverLostDevice();
  if (!FullScreen) {
    int cw = 0, ch = 0;
    GetGameWindowClientSize(&cw, &ch);
    const int outer_w = cw + 2 * kDialogFrameWidth, outer_h = ch + 2 * kDialogFrameHeight + kCaptionHeight;
    if (outer_w != WindowedRect.Width || outer_h != WindowedRect.Height)
      SetGameWindowClientSize(WindowedRect.Width - 2 * kDialogFrameWidth,
                              WindowedRect.Height - 2 * kDialogFrameHeight - kCaptionHeight);
  }
}

void DeactivateWindowed() {
  RestoreAfterActivate();
  if (AtomicLoad(RenderEnabled) == 1) {
    RemoveKeyboardHook();
    // The release of a key still held may go to another window, so the latch is set here as a
    // KeyUp event would set it.
    KeyUpLatch = 1;
  } else {
    // A modal settings dialog is open: the game stays active.
    Activate(true);
  }
}

void ActivateFullScreen() {
  SceneLockGuard lock;
  FocusGameWindow();
  RecoverLostDevice();
  SetMinimizePending(0);
  ClearDeviceLost();
  InstallKeyboardHook();
  // The guard is set again only when the game comes back in the movie preview mode.
  if (GameMode == kModeMoviePreview) SetWinLockGuard(1);
}

void DeactivateFullScreen() {
  SceneLockGuard lock;
  RemoveKeyboardHook();
  CloseCaptionBarOnDeactivate();
  RestoreAfterActivate();
}

void Activate(bool active) {
  // Set before the branch, because DeactivateWindowed may call Activate(true) while a settings
  // dialog is open; assigning it afterwards would overwrite that nested true with false.
  g_active = active;
  if (FullScreen == 0) {
    if (active) ActivateWindowed();
    else DeactivateWindowed();
  } else {
    if (active) ActivateFullScreen();
    else DeactivateFullScreen();
  }
}

}  // namespace

void MainWindowProc(const PlatformEvent& ev) {
  // Runs for every event, even those that are ignored further down.
  NoteSceneChange();
  // The sound dialog is modal: pointer and key events are its own, a close waits.
  if (IsSoundDialogOpen()) {
    switch (ev.type) {
      case EventType::Close: case EventType::LeftDown: case EventType::RightDown: case EventType::LeftUp:
      case EventType::RightUp: case EventType::MouseMove: case EventType::Wheel: case EventType::KeyDown:
      case EventType::Command:
        SoundDialogEvent(ev);
        return;
      case EventType::KeyUp:
        KeyUpLatch = 1;
        return;
      // Focus, size and device events go on to the switch below, so the window state is kept up
      // while the dialog is open.
      default:
        break;
    }
  }
  switch (ev.type) {
    case EventType::Close:
      OnWindowClose();
      break;
    case EventType::LeftDown:
      // The order matters: the caption bar may take the press first, then its strip swallows it,
      // then a running skip is stopped, and only a press left over reaches the game. The strip is
      // tested with the event's point, the game gets CursorPosition.
      if (CaptionBarPress(ev.x, ev.y, ev.clicks)) break;
      if (InCaptionBar(ev)) break;
      if (!CancelSkip()) OnLeftClick(CursorPosition.X, CursorPosition.Y);
      break;
    case EventType::RightDown:
      if (InCaptionBar(ev)) break;
      if (!CancelSkip()) OnRightClick(CursorPosition.X, CursorPosition.Y);
      break;
    case EventType::Command:
      DoSystemCommand(GetMainWindow(), ev.command);
      break;
    case EventType::Wheel:
      OnWheel(ev.wheel);
      break;
    case EventType::KeyUp:
      KeyUpLatch = 1;
      break;
    case EventType::FocusGained:
      // FocusGained and Restored can both arrive for one return to the game; whichever comes first
      // activates and the other finds g_active set.
      if (!g_active && !IsGameWindowMinimized()) Activate(true);
      break;
    case EventType::Restored:
      if (!g_active && IsGameWindowForeground()) Activate(true);
      break;
    case EventType::FocusLost:
    case EventType::Minimized:
      // Losing focus and being minimised often come together, and the flag keeps the second from
      // deactivating again.
      if (g_active) Activate(false);
      break;
    case EventType::Resized:
      OnResized(ev.x);
      break;
    case EventType::Maximized:
      // Maximising is refused.
      RestoreGameWindow();
      break;
    case EventType::FullScreenLeft:
      if (FullScreen) ReturnToWindow();
      break;
    case EventType::CaptionDoubleClick:
      if (!FullScreen) FullScreenSwitch();
      break;
    case EventType::DeviceReset:
      // Only marks the device here; RecoverLostDevice is called from the activation handlers
      // above.
      MarkDeviceLost();
      break;
    default:
      break;
  }
}

