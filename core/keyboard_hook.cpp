#include "core/keyboard_hook.h"

#include "core/game_state.h"
#include "core/picture_presenter.h"
#include "core/scene_lock.h"
#include "media/file_movie.h"
#include "state/display.h"
#include "state/movie.h"
#include "state/settings.h"

namespace {
bool Pressed(const PlatformEvent& ev, uint8_t mod, Key key) { return (ev.mods & mod) != 0 || IsKeyDown(key); }

// Super+L in a window: a guarded movie stops and the window only minimises; otherwise the
// window minimises and the desktop locks the screen.
bool WindowLockKey() {
  if (WinLockGuard != 0) {
    SceneLockGuard lock;
    StopFileMovie();
    MovieState = 0;
    CreateMovieTexture(kMovieTextureWidth, kMovieTextureHeight);
    MinimizeGameWindow();
    return false;
  }
  MinimizeGameWindow();
  return true;
}
}  // namespace

bool InstallKeyboardHook() {
  WinLockGuard = 0;
  KeyboardHookInstalled = 1;
  SetKeyFilter(KeyboardHookProc);
  UpdateKeyboardGrab();
  return true;
}

void RemoveKeyboardHook() {
  KeyboardHookInstalled = 0;
  SetKeyFilter(nullptr);
  UpdateKeyboardGrab();
}

// Only presses are decided: a release always passes, so no key stays held.
bool KeyboardHookProc(const PlatformEvent& ev) {
  if (ev.type != EventType::KeyDown) return true;
  if (FullScreen) {
    if (ev.key == Key::Tab && (ev.mods & kModAlt)) return AltTabAllowed != 0;
    if (ev.key == Key::Escape && (Pressed(ev, kModCtrl, Key::Ctrl) || (ev.mods & kModAlt))) return false;
    return true;
  }
  if (ev.key == Key::L && Pressed(ev, kModSuper, Key::Super)) return WindowLockKey();
  return true;
}

void SetWinLockGuard(int value) { WinLockGuard = value; }

void UpdateKeyboardGrab() {
  SetKeyboardGrab(KeyboardHookInstalled && FullScreen && !AltTabAllowed && IsGameWindowForeground());
}

