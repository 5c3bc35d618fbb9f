// The game window, its events, the key and button state, focus, desktop size and pointer.
// Only the main thread calls these, except the state readers marked otherwise.
#pragma once
#include <cstdint>
#include <string>

// Outer frame of a window as the engine computes it (client size + frame + caption).
constexpr int kDialogFrameWidth = 3;
constexpr int kDialogFrameHeight = 3;
constexpr int kCaptionHeight = 22;

enum class Key : int {
  Ctrl, Shift, Enter, Space, Escape, Up, Down, Left, Right, PageUp, PageDown, Backspace,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, W, E,
  Alt, Tab, L, Super,
  Count
};
// "ctrl", "enter", "f5", ... → key; false when unknown.
bool KeyFromName(const std::string& name, Key* key);

enum class EventType : int {
  None, Close, LeftDown, RightDown, LeftUp, RightUp, MouseMove, Wheel, KeyDown, KeyUp,
  FocusGained, FocusLost, Resized, Minimized, Restored, DeviceReset, CaptionDoubleClick, Maximized,
  Command,
  // The window manager took its full-screen state off the game's own full screen.
  FullScreenLeft
};
// Modifier state carried by key events.
constexpr uint8_t kModCtrl = 1;
constexpr uint8_t kModAlt = 2;
constexpr uint8_t kModSuper = 4;
struct PlatformEvent {
  EventType type = EventType::None;
  int x = 0, y = 0;  // client pixels (pointer events), or the new client size (Resized)
  int wheel = 0;     // +1 away from the user, -1 toward
  Key key = Key::Count;
  uint8_t mods = 0;  // kMod… bits held with a key event
  int command = 0;   // the id of a Command event
  int clicks = 1;    // 2 for the second press of a double click
};

// Starts SDL video (and events). False when no display can be opened.
bool InitVideo();
void ShutdownVideo();
bool IsVideoAvailable();

bool CreateGameWindow(const std::string& caption_sjis, int client_width, int client_height);
void DestroyGameWindow();
bool HasGameWindow();
// The window system lost the window (an X error or a broken connection): the game ends as
// a close does, without asking. It comes as one Close event.
bool IsGameWindowLost();
// The window system's handle of the game window (nullptr when none).
void* GameWindowHandle();
void SetGameWindowCaption(const std::string& caption_sjis);
// Outer position (x, y) of the window frame.
void SetGameWindowPosition(int x, int y);
void GetGameWindowPosition(int* x, int* y);
void SetGameWindowClientSize(int width, int height);
void GetGameWindowClientSize(int* width, int* height);
void ShowGameWindow();
void MinimizeGameWindow();
void RestoreGameWindow();
bool IsGameWindowMinimized();
void FocusGameWindow();
// Borderless window covering the desktop (full screen) or the normal framed window.
void SetGameWindowBorderless(bool borderless);
void SetGameWindowTopmost(bool topmost);
// A borderless window over the whole desktop (full screen without a mode switch), or
// back to the normal window. With a desktop-size override the window is simply moved to
// (0, 0) and sized to the overridden desktop.
void SetGameWindowCoversDesktop(bool cover);
bool IsGameWindowCoveringDesktop();
void StopTextInput();

// The full-screen caption strip: kCaptionHeight rows across the desktop, with the
// minimise, restore and close boxes (kCaptionBoxWidth each) at its right end.
constexpr int kCaptionBoxWidth = 28;
enum class CaptionPart { None, Caption, Minimize, Restore, Close };
CaptionPart HitCaptionStrip(int x, int y, int strip_width);

// Next waiting event (injected events first); false when none waits.
bool PollEvent(PlatformEvent* ev);
// Inside a long wait: reads the window system's queue (so the window keeps answering) and
// takes out a request to close the window; every other event stays queued in its order.
bool TakeCloseEvent();
// Test and runner input: queued as if it came from the window system.
void InjectEvent(const PlatformEvent& ev);
// The key filter: asked about every key event before it changes the key state; a key it
// refuses (false) is dropped as if never pressed. nullptr: every key passes.
using KeyFilter = bool (*)(const PlatformEvent& ev);
void SetKeyFilter(KeyFilter filter);
// Asks the window system to send every key to the game window (no task switching by
// the desktop's shortcuts) while the window has the focus; false releases it.
void SetKeyboardGrab(bool on);

// Key and button state as of the events delivered so far (any thread may read).
bool IsKeyDown(Key key);
bool IsLeftButtonDown();
bool IsRightButtonDown();
void ResetKeyState();

// The window has the keyboard focus. Test double: SetFocusOverride(-1 real, 0, 1).
bool IsGameWindowForeground();
void SetFocusOverride(int value);

// Size of the primary display. Test double: SetDesktopSizeOverride (0, 0 = real).
void GetDesktopSize(int* width, int* height);
void SetDesktopSizeOverride(int width, int height);

// Pointer in client pixels. After a warp the warped position holds until the next real motion.
void GetPointerPosition(int* x, int* y);
void WarpPointer(int x, int y);
