/*
 * Runs the one game window over SDL and turns its events into PlatformEvent values. PollEvent
 * delivers injected events before SDL's own; both go through the key filter and then Track, which
 * records the key, button, focus and pointer state that the query functions read. InitVideo must
 * succeed before CreateGameWindow, and the presenter is shut down before its window is destroyed.
 * The tracked state is atomic and the injected queue has a lock, while the window handle and the
 * minimised and full-screen flags are plain variables for one thread.
 */
#include "platform/window.h"

#include <SDL.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/failure_log.h"
#include "platform/presenter.h"
#include "platform/text.h"
#include "platform/x11_watch.h"

namespace {
bool g_video = false;
SDL_Window* g_window = nullptr;
std::mutex g_inject_lock;
std::deque<PlatformEvent> g_injected;
std::atomic<bool> g_keys[int(Key::Count)];
std::atomic<bool> g_left{false}, g_right{false};
// -1 leaves the answer to the tracked focus events; 0 or 1 forces it.
std::atomic<int> g_focus_override{-1};
std::atomic<bool> g_focus{false};
// An override of the desktop size, used only when both values are positive.
std::atomic<int> g_desktop_w{0}, g_desktop_h{0};
std::atomic<int> g_pointer_x{0}, g_pointer_y{0};
bool g_minimized = false;
// What the game asked for; g_manager_full_screen below is what the window manager has confirmed.
bool g_covers_desktop = false;
// Keeps PollEvent from reporting the lost window's Close more than once.
bool g_lost_told = false;
// The manager has shown the game's own full screen in its full-screen state.
bool g_manager_full_screen = false;
std::atomic<KeyFilter> g_key_filter{nullptr};
bool g_grab = false;

// The order must follow the Key enumeration, because KeyFromName turns an index straight into a
// Key. The assertion below checks only the count, not the order.
const char* const kKeyNames[] = {"ctrl", "shift", "enter", "space", "escape", "up", "down", "left",
                                 "right", "pageup", "pagedown", "backspace", "f1", "f2", "f3", "f4",
                                 "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "w", "e",
                                 "alt", "tab", "l", "super"};
static_assert(sizeof kKeyNames / sizeof kKeyNames[0] == size_t(Key::Count));

// Scancodes name physical positions, so the keyboard layout does not matter. The left and right
// variants of a modifier share one Key.
bool MapScancode(SDL_Scancode sc, Key* key) {
  switch (sc) {
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: *key = Key::Ctrl; return true;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: *key = Key::Shift; return true;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: *key = Key::Enter; return true;
    case SDL_SCANCODE_SPACE: *key = Key::Space; return true;
    case SDL_SCANCODE_ESCAPE: *key = Key::Escape; return true;
    case SDL_SCANCODE_UP: *key = Key::Up; return true;
    case SDL_SCANCODE_DOWN: *key = Key::Down; return true;
    case SDL_SCANCODE_LEFT: *key = Key::Left; return true;
    case SDL_SCANCODE_RIGHT: *key = Key::Right; return true;
    case SDL_SCANCODE_PAGEUP: *key = Key::PageUp; return true;
    case SDL_SCANCODE_PAGEDOWN: *key = Key::PageDown; return true;
    case SDL_SCANCODE_BACKSPACE: *key = Key::Backspace; return true;
    case SDL_SCANCODE_W: *key = Key::W; return true;
    case SDL_SCANCODE_E: *key = Key::E; return true;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: *key = Key::Alt; return true;
    case SDL_SCANCODE_TAB: *key = Key::Tab; return true;
    case SDL_SCANCODE_L: *key = Key::L; return true;
    case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI: *key = Key::Super; return true;
    default:
      // This relies on F1 to F12 being consecutive in both enumerations: F5 is four past F1 in
      // each.
      if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
        *key = Key(int(Key::F1) + (sc - SDL_SCANCODE_F1));
        return true;
      }
      return false;
  }
}

// Updates the kept state for an event about to be delivered.
void Track(const PlatformEvent& ev) {
  // Guards the array index: an injected key event with a key outside the table is still delivered
  // but not recorded.
  const bool known_key = ev.key >= Key::Ctrl && ev.key < Key::Count;
  switch (ev.type) {
    case EventType::KeyDown: if (known_key) g_keys[int(ev.key)] = true; break;
    case EventType::KeyUp: if (known_key) g_keys[int(ev.key)] = false; break;
    case EventType::LeftDown: g_left = true; break;
    case EventType::LeftUp: g_left = false; break;
    case EventType::RightDown: g_right = true; break;
    case EventType::RightUp: g_right = false; break;
    case EventType::FocusGained: g_focus = true; break;
    case EventType::FocusLost:
      // Held keys and buttons are not cleared here; they change through their own up events or
      // ResetKeyState.
      g_focus = false;
      break;
    default: break;
  }
  if (ev.type == EventType::LeftDown || ev.type == EventType::RightDown || ev.type == EventType::MouseMove ||
      ev.type == EventType::LeftUp || ev.type == EventType::RightUp) {
    g_pointer_x = ev.x;
    g_pointer_y = ev.y;
  }
}

// False means that nothing is delivered, though the event may still have had an effect here, such
// as a refused full-screen state or a request for a new present.
bool Translate(const SDL_Event& e, PlatformEvent* ev) {
  *ev = PlatformEvent{};
  switch (e.type) {
    case SDL_QUIT: ev->type = EventType::Close; return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT) ev->type = down ? EventType::LeftDown : EventType::LeftUp;
      else if (e.button.button == SDL_BUTTON_RIGHT) ev->type = down ? EventType::RightDown : EventType::RightUp;
      else return false;
      ev->x = e.button.x;
      ev->y = e.button.y;
      ev->clicks = e.button.clicks;
      // A negative y lies above the client area, on the caption. A second press at y = -10
      // therefore becomes CaptionDoubleClick, and Track records neither a held button nor a
      // position for it.
      if (down && e.button.clicks == 2 && e.button.y < 0) ev->type = EventType::CaptionDoubleClick;
      return true;
    }
    case SDL_MOUSEMOTION:
      ev->type = EventType::MouseMove;
      ev->x = e.motion.x;
      ev->y = e.motion.y;
      return true;
    case SDL_MOUSEWHEEL:
      if (e.wheel.y == 0) return false;  // horizontal only
      ev->type = EventType::Wheel;
      // Only the direction is kept, not the distance: y = 3 gives 1, and the same with flipped
      // scrolling gives -1.
      ev->wheel = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) > 0 ? 1 : -1;
      // The position is SDL's current one for the mouse; Track does not store it for wheel events.
      SDL_GetMouseState(&ev->x, &ev->y);
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Keys without a Key value are dropped before the filter sees them.
      if (!MapScancode(e.key.keysym.scancode, &ev->key)) return false;
      ev->type = e.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
      if (e.key.keysym.mod & KMOD_CTRL) ev->mods |= kModCtrl;
      if (e.key.keysym.mod & KMOD_ALT) ev->mods |= kModAlt;
      if (e.key.keysym.mod & KMOD_GUI) ev->mods |= kModSuper;
      return true;
    case SDL_SYSWMEVENT: {
      // A full-screen state the window manager gave the windowed game is refused, as a
      // maximise is; the game's own full screen keeps it, and when the manager takes it off
      // the game goes back to its window.
      int w = 0, h = 0;
      switch (X11FullScreenNewsOf(e.syswm.msg, g_window, &w, &h)) {
        case X11StateNews::FullScreen:
          if (!g_covers_desktop) X11LeaveFullScreenState(g_window);
          else g_manager_full_screen = true;
          break;
        case X11StateNews::Configured:
          // Covering the desktop while the game covers it: the manager gave its full screen
          // (with a desktop size of its own the game covers it itself).
          if (g_covers_desktop && g_desktop_w == 0) {
            int dw = 0, dh = 0;
            GetDesktopSize(&dw, &dh);
            if (w == dw && h == dh) g_manager_full_screen = true;
          }
          break;
        case X11StateNews::NotFullScreen:
          // Without the manager's earlier confirmation, a notice from the time before it granted
          // full screen would be taken for leaving it. Clearing the flag makes one departure give
          // one event.
          if (g_covers_desktop && g_manager_full_screen) {
            g_manager_full_screen = false;
            ev->type = EventType::FullScreenLeft;
            return true;
          }
          break;
        case X11StateNews::Nothing:
          break;
      }
      return false;
    }
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
      // The presenter is told before the event is delivered, so presents already report a lost
      // device when the engine handles it.
      NotePresentDeviceReset();
      ev->type = EventType::DeviceReset;
      return true;
    case SDL_WINDOWEVENT:
      // Whatever the window went through, the next frame is shown even when unchanged.
      NotePresentNeeded();
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: ev->type = EventType::FocusGained; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: ev->type = EventType::FocusLost; return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          ev->type = EventType::Resized;
          // For this event x and y carry the new width and height.
          ev->x = e.window.data1;
          ev->y = e.window.data2;
          return true;
        // The flag is set here and not in Track, so an injected Minimized or Restored event does
        // not change it.
        case SDL_WINDOWEVENT_MINIMIZED: g_minimized = true; ev->type = EventType::Minimized; return true;
        case SDL_WINDOWEVENT_RESTORED: g_minimized = false; ev->type = EventType::Restored; return true;
        case SDL_WINDOWEVENT_CLOSE: ev->type = EventType::Close; return true;
        case SDL_WINDOWEVENT_MAXIMIZED: ev->type = EventType::Maximized; return true;
        default: return false;
      }
    default: return false;
  }
}
// Injected key events carry the modifiers held by the events delivered before them.
void AddHeldModifiers(PlatformEvent* ev) {
  // This runs before Track, so the state is that of the earlier events: an injected Ctrl press has
  // no Ctrl modifier yet, a key pressed after it has one, and so does the release of Ctrl itself.
  if (g_keys[int(Key::Ctrl)]) ev->mods |= kModCtrl;
  if (g_keys[int(Key::Alt)]) ev->mods |= kModAlt;
  if (g_keys[int(Key::Super)]) ev->mods |= kModSuper;
}

// False when the key filter swallows the event.
bool PassesKeyFilter(const PlatformEvent& ev) {
  // The filter sees key events only, and before Track: a swallowed key press never shows up in
  // IsKeyDown.
  if (ev.type != EventType::KeyDown && ev.type != EventType::KeyUp) return true;
  const KeyFilter filter = g_key_filter.load();
  return !filter || filter(ev);
}
}  // namespace

// An unknown name gives false and leaves *key untouched.
bool KeyFromName(const std::string& name, Key* key) {
  for (int i = 0; i < int(Key::Count); ++i) {
    if (name == kKeyNames[i]) {
      *key = Key(i);
      return true;
    }
  }
  return false;
}

bool InitVideo() {
  if (g_video) return true;
  // SDL would otherwise catch interrupt and terminate signals and turn them into quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The click that brings the window to the front also arrives as a mouse event.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    ReportFailure("display", std::string("video cannot start: ") + SDL_GetError());
    return false;
  }
  // Without a display SDL falls back to a driver that shows nothing; only an explicit
  // request (SDL_VIDEODRIVER, as the headless runs make) may use it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  // With SDL_VIDEODRIVER=dummy the dummy driver is accepted; with the variable unset the same
  // driver means that no display was found.
  if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    // Undone in full, with g_video still false, so a later InitVideo can try again.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    ReportFailure("display", "none found (DISPLAY and WAYLAND_DISPLAY name no display the game can open)");
    return false;
  }
  g_video = true;
  return true;
}

void ShutdownVideo() {
  DestroyGameWindow();
  // A dead connection is not closed: Xlib would end the process on its last request.
  if (g_video && !IsGameWindowLost()) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  g_video = false;
}

bool IsVideoAvailable() { return g_video; }

bool CreateGameWindow(const std::string& caption_sjis, int client_width, int client_height) {
  if (!g_video) return false;
  std::string caption = Cp932ToUtf8(caption_sjis);
  // The window stays hidden until ShowGameWindow, so its place and size can be set before it is
  // seen.
  g_window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, client_width,
                              client_height, SDL_WINDOW_HIDDEN);
  if (!g_window) ReportFailure("window", std::string("cannot be created: ") + SDL_GetError());
  else WatchX11Window(g_window);
  // The window manager's state changes come as window-system messages.
  if (g_window) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  g_minimized = false;
  g_covers_desktop = false;
  return g_window != nullptr;
}

void DestroyGameWindow() {
  ShutdownPresenter();
  // A lost window is left to the process's end: hiding it waits for an answer that never comes.
  if (g_window && !IsGameWindowLost()) SDL_DestroyWindow(g_window);
  g_window = nullptr;
  // A new window starts without a grab; a stale true would make SetKeyboardGrab skip the request
  // as a repeat.
  g_grab = false;
}

bool HasGameWindow() { return g_window != nullptr; }
bool IsGameWindowLost() { return X11WindowLost(); }
void* GameWindowHandle() { return g_window; }

void SetGameWindowCaption(const std::string& caption_sjis) {
  if (g_window) SDL_SetWindowTitle(g_window, Cp932ToUtf8(caption_sjis).c_str());
}

void SetGameWindowPosition(int x, int y) {
  // The engine places the outer frame; SDL places the client area.
  if (g_window) SDL_SetWindowPosition(g_window, x + kDialogFrameWidth, y + kDialogFrameHeight + kCaptionHeight);
}

void GetGameWindowPosition(int* x, int* y) {
  *x = *y = 0;
  if (!g_window) return;
  SDL_GetWindowPosition(g_window, x, y);
  *x -= kDialogFrameWidth;
  *y -= kDialogFrameHeight + kCaptionHeight;
}

void SetGameWindowClientSize(int width, int height) {
  if (g_window) SDL_SetWindowSize(g_window, width, height);
}

void GetGameWindowClientSize(int* width, int* height) {
  *width = *height = 0;
  if (g_window) SDL_GetWindowSize(g_window, width, height);
}

void ShowGameWindow() {
  if (g_window) SDL_ShowWindow(g_window);
}
void MinimizeGameWindow() {
  if (g_window) SDL_MinimizeWindow(g_window);
  // Set at once, without waiting for SDL's event, so IsGameWindowMinimized agrees straight after
  // the call.
  g_minimized = true;
}
void RestoreGameWindow() {
  if (!g_window) return;
  SDL_ShowWindow(g_window);
  SDL_RestoreWindow(g_window);
  g_minimized = false;
}
bool IsGameWindowMinimized() {
  if (!g_window) return false;
  // SDL's flag can lag behind a request, and the kept flag covers that gap.
  return g_minimized || (SDL_GetWindowFlags(g_window) & SDL_WINDOW_MINIMIZED) != 0;
}
void FocusGameWindow() {
  if (g_window) SDL_RaiseWindow(g_window);
}
void SetGameWindowBorderless(bool borderless) {
  if (!g_window) return;
  SDL_SetWindowBordered(g_window, borderless ? SDL_FALSE : SDL_TRUE);
}
void SetGameWindowTopmost(bool topmost) {
  if (g_window) SDL_SetWindowAlwaysOnTop(g_window, topmost ? SDL_TRUE : SDL_FALSE);
}
void SetGameWindowCoversDesktop(bool cover) {
  // Stored before SDL is called, so that window-system messages caused by the change are judged
  // against the new state.
  g_covers_desktop = cover;
  // The manager's notice for a departure the game asked for must not come back as FullScreenLeft.
  if (!cover) g_manager_full_screen = false;
  if (!g_window) return;
  // With an overridden desktop size SDL's full screen is not used: a borderless window at the
  // origin takes that size. Uncovering changes only the flags here, so border, position and size
  // are put back through their own setters.
  if (g_desktop_w > 0 && g_desktop_h > 0) {
    if (cover) {
      SDL_SetWindowBordered(g_window, SDL_FALSE);
      SDL_SetWindowPosition(g_window, 0, 0);
      SDL_SetWindowSize(g_window, g_desktop_w, g_desktop_h);
    }
    return;
  }
  SDL_SetWindowFullscreen(g_window, cover ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}
bool IsGameWindowCoveringDesktop() { return g_covers_desktop; }
void StopTextInput() {
  if (g_video) SDL_StopTextInput();
}

bool PollEvent(PlatformEvent* ev) {
  for (;;) {
    {
      // The lock covers only the removal from the queue. The key filter runs after it is released,
      // so a filter may call InjectEvent without deadlock.
      std::lock_guard<std::mutex> guard(g_inject_lock);
      if (g_injected.empty()) break;
      *ev = g_injected.front();
      g_injected.pop_front();
    }
    if (ev->type == EventType::KeyDown || ev->type == EventType::KeyUp) AddHeldModifiers(ev);
    if (!PassesKeyFilter(*ev)) continue;
    Track(*ev);
    return true;
  }
  if (!g_video) return false;
  // The Close for a lost window comes after the injected events and ahead of SDL's queue, and
  // passes neither the filter nor Track.
  if (IsGameWindowLost() && !g_lost_told) {
    g_lost_told = true;
    *ev = PlatformEvent{};
    ev->type = EventType::Close;
    return true;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Translate clears *ev even for events it drops, so the caller must not rely on its contents
    // when PollEvent returns false.
    if (Translate(e, ev)) {
      if (!PassesKeyFilter(*ev)) continue;
      Track(*ev);
      return true;
    }
  }
  return false;
}

// Takes one close request out of turn and leaves other kinds of event queued for PollEvent. A lost
// window answers true on every call, whereas PollEvent reports it once.
bool TakeCloseEvent() {
  if (IsGameWindowLost()) return true;
  {
    std::lock_guard<std::mutex> guard(g_inject_lock);
    for (auto it = g_injected.begin(); it != g_injected.end(); ++it) {
      if (it->type == EventType::Close) {
        g_injected.erase(it);
        return true;
      }
    }
  }
  if (!g_video) return false;
  // SDL_PeepEvents looks only at what is already queued, so new events are gathered first.
  SDL_PumpEvents();
  SDL_Event e;
  // The last window's close arrives as a quit request too.
  return SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) == 1;
}

void InjectEvent(const PlatformEvent& ev) {
  std::lock_guard<std::mutex> guard(g_inject_lock);
  g_injected.push_back(ev);
}

// The boxes are counted from the right edge. If kCaptionBoxWidth were 20 and the strip 200 wide, x
// = 199 gives distance 0 and Close, x = 179 gives 20 and Restore, and x = 139 gives 60, past the
// three boxes, and Caption.
CaptionPart HitCaptionStrip(int x, int y, int strip_width) {
  if (y < 0 || y >= kCaptionHeight || x < 0 || x >= strip_width) return CaptionPart::None;
  const int from_right = strip_width - 1 - x;
  if (from_right < kCaptionBoxWidth) return CaptionPart::Close;
  if (from_right < 2 * kCaptionBoxWidth) return CaptionPart::Restore;
  if (from_right < 3 * kCaptionBoxWidth) return CaptionPart::Minimize;
  return CaptionPart::Caption;
}

void SetKeyFilter(KeyFilter filter) { g_key_filter = filter; }

void SetKeyboardGrab(bool on) {
  // Compared with the last request, so repeated calls do not reach SDL.
  if (on == g_grab) return;
  g_grab = on;
  if (g_window) SDL_SetWindowKeyboardGrab(g_window, on ? SDL_TRUE : SDL_FALSE);
}

bool IsKeyDown(Key key) { return key < Key::Count && g_keys[int(key)].load(); }
bool IsLeftButtonDown() { return g_left; }
bool IsRightButtonDown() { return g_right; }
// A key still held counts as up until its next KeyDown; Translate passes key repeats on as
// KeyDown, so a repeat marks it down again.
void ResetKeyState() {
  for (auto& k : g_keys) k = false;
  g_left = g_right = false;
}

bool IsGameWindowForeground() {
  int o = g_focus_override.load();
  if (o >= 0) return o == 1;
  return g_focus.load();
}
void SetFocusOverride(int value) { g_focus_override = value; }

void GetDesktopSize(int* width, int* height) {
  if (g_desktop_w > 0 && g_desktop_h > 0) {
    *width = g_desktop_w;
    *height = g_desktop_h;
    return;
  }
  SDL_DisplayMode mode;
  // Without video, or when the query fails, a fixed size is given, so callers get a usable size in
  // either case.
  if (g_video && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    *width = mode.w;
    *height = mode.h;
  } else {
    *width = 1920;
    *height = 1080;
  }
}
void SetDesktopSizeOverride(int width, int height) {
  g_desktop_w = width;
  g_desktop_h = height;
}

void GetPointerPosition(int* x, int* y) {
  *x = g_pointer_x;
  *y = g_pointer_y;
}

void WarpPointer(int x, int y) {
  // Recorded even when the real cursor stays put, so GetPointerPosition gives the requested place
  // at once. The cursor itself moves only while the window has input focus, which keeps it from
  // being pulled away from another program.
  g_pointer_x = x;
  g_pointer_y = y;
  if (g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_INPUT_FOCUS)) SDL_WarpMouseInWindow(g_window, x, y);
}
