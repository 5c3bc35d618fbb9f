/*
 * Xlib's error callbacks set one flag, g_lost, which nothing here clears; X11WindowLost hands it
 * to the rest of the program, and once it is set the full-screen functions send no more requests.
 * WatchX11Window needs an existing SDL window, because it takes the display from it. Full-screen
 * changes arrive as raw window-system messages, which X11FullScreenNewsOf checks against the
 * window's current properties; X11LeaveFullScreenState sends the opposite request. Without SDL's
 * X11 driver nothing is watched and the answers are false or Nothing.
 */
#include "platform/x11_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>

#include "platform/failure_log.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {
std::atomic<bool> g_lost{false};

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's own handlers end the process (exit(1) from whichever thread made the request),
// which aborts on the joinable threads; these only mark the window lost, and the game then
// ends as a close does.
int OnXError(Display* display, XErrorEvent* error) {
  // exchange gives back the old value, so a burst of errors is reported once, by whichever thread
  // comes first.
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
  // SDL reads the version from the struct to know its layout, so it must be filled in before the
  // query.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // This handler serves the whole process: an error from any X request reaches it, not only one
  // about this window.
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIOError);
  // Without this handler Xlib would still end the process after OnXIOError returns.
  XSetIOErrorExitHandler(info.info.x11.display, OnXIOErrorExit, nullptr);
#else
  (void)window;
#endif
}

bool X11WindowLost() { return g_lost.load(); }

X11StateNews X11FullScreenNewsOf(const void* syswm_msg, SDL_Window* window, int* width, int* height) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const SDL_SysWMmsg* msg = static_cast<const SDL_SysWMmsg*>(syswm_msg);
  // The flag is tested first because the property read below waits for an answer from the display.
  if (!msg || msg->subsystem != SDL_SYSWM_X11 || !window || g_lost) return X11StateNews::Nothing;
  const XEvent& e = msg->msg.x11.event;
  if (e.type != PropertyNotify && e.type != ConfigureNotify) return X11StateNews::Nothing;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return X11StateNews::Nothing;
  if (e.type == ConfigureNotify) {
    if (e.xconfigure.window != info.info.x11.window) return X11StateNews::Nothing;
    *width = e.xconfigure.width;
    *height = e.xconfigure.height;
    return X11StateNews::Configured;
  }
  Display* d = info.info.x11.display;
  if (e.xproperty.window != info.info.x11.window || e.xproperty.atom != XInternAtom(d, "_NET_WM_STATE", False))
    return X11StateNews::Nothing;
  const Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  // The length counts 32-bit units, so up to 64 atoms are read. Xlib hands format 32 items over as
  // C longs, which is why the cast to Atom fits on 64-bit systems too.
  if (XGetWindowProperty(d, info.info.x11.window, e.xproperty.atom, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success && data) {
    if (type == XA_ATOM && format == 32) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i) found |= atoms[i] == fullscreen;
    }
    XFree(data);
  }
  // A property that is absent or could not be read also counts as NotFullScreen.
  return found ? X11StateNews::FullScreen : X11StateNews::NotFullScreen;
#else
  (void)syswm_msg;
  (void)window;
  (void)width;
  (void)height;
  return X11StateNews::Nothing;
#endif
}

void X11LeaveFullScreenState(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (g_lost || !window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* d = info.info.x11.display;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = info.info.x11.window;
  e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 0;  // remove
  e.xclient.data.l[1] = long(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
  e.xclient.data.l[3] = 1;  // from an application
  // A mapped window's state is changed by asking through the root window; these masks route the
  // message to the window manager.
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  XFlush(d);
#else
  (void)window;
#endif
}
