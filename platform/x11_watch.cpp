#include "platform/x11_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>

#include "platform/failure_log.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace {
std::atomic<bool> g_lost{false};

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's own handlers end the process (exit(1) from whichever thread made the request),
// which aborts on the joinable threads; these only mark the window lost, and the game then
// ends as a close does.
int OnXError(Display* display, XErrorEvent* error) {
  if (!g_lost.exchange(true)) {
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    ReportFailure("display", std::string("the window system refused a request (") + text + "); the game ends");
  }
  return 0;
}

int OnXIOError(Display*) {
  if (!g_lost.exchange(true)) ReportFailure("display", "the connection to the window system was lost; the game ends");
  return 0;
}

// Returning lets Xlib mark the connection dead: later requests return at once.
void OnXIOErrorExit(Display*, void*) {}
#endif
}  // namespace

void WatchX11Window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIOError);
  XSetIOErrorExitHandler(info.info.x11.display, OnXIOErrorExit, nullptr);
#else
  (void)window;
#endif
}

bool X11WindowLost() { return g_lost.load(); }
