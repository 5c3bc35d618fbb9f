// The game window on X11: an X error or a lost connection marks the window lost instead of
// letting Xlib end the process; the window manager's full-screen state is read and refused.
#pragma once

struct SDL_Window;

// Installs the handlers when the window is on X11; nothing elsewhere.
void WatchX11Window(SDL_Window* window);
// The display connection broke or an X request on the window failed.
bool X11WindowLost();

// For a window-system message: 1 when it tells that the window manager put the window in
// its full-screen state, 0 when it tells the state without it, -1 when it tells neither.
int X11FullScreenStateOf(const void* syswm_msg, SDL_Window* window);
// Asks the window manager to take its full-screen state off the window.
void X11LeaveFullScreenState(SDL_Window* window);
