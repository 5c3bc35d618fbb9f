// Watches the X display connection of the game window: an X error or a lost connection
// marks the window lost instead of letting Xlib end the process.
#pragma once

struct SDL_Window;

// Installs the handlers when the window is on X11; nothing elsewhere.
void WatchX11Window(SDL_Window* window);
// The display connection broke or an X request on the window failed.
bool X11WindowLost();
