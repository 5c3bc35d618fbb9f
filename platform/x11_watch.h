// The game window on X11: an X error or a lost connection marks the window lost instead of
// letting Xlib end the process; the window manager's full-screen state is read and refused.
#pragma once

struct SDL_Window;

// Installs the handlers when the window is on X11; nothing elsewhere.
void WatchX11Window(SDL_Window* window);
// The display connection broke or an X request on the window failed.
bool X11WindowLost();

// What a window-system message tells of the window manager's full-screen state.
enum class X11StateNews {
  Nothing,
  FullScreen,     // the state now lists full screen
  NotFullScreen,  // the state now lists it not
  // The window was configured to the size given back. The state is read when its message
  // is handled, not when it changed: when the game is busy a full screen given and taken
  // back again is read twice as taken back, and only a configure to the desktop's size
  // tells that it was given.
  Configured,
};
X11StateNews X11FullScreenNewsOf(const void* syswm_msg, SDL_Window* window, int* width, int* height);
// Asks the window manager to take its full-screen state off the window.
void X11LeaveFullScreenState(SDL_Window* window);
