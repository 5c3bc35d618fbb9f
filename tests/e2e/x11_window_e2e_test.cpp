// The game in a real X window (a virtual X server): a window destroyed from outside and a
// display connection that breaks both end the game as a close does, with data/ written; under
// a window manager its full-screen and maximise requests are refused and its close asks,
// then ends the game.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/window.h"
#include "tests/test_util.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Last: its macros (None, True, ...) would clash with the names above.
#include <X11/Xlib.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char kXvfb[] = "/usr/bin/Xvfb";
const char kWindowManager[] = "/usr/bin/openbox";

// Spawns argv with the given environment and output files; returns the child's pid.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
            const std::string& err, const std::string& folder = "") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> program = argv;
  if (!folder.empty()) program.insert(program.begin(), {"/usr/bin/env", "-C", folder});
  std::vector<char*> args, envp;
  for (auto& a : program) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The environment of the tests without the dummy drivers' video choice and any display; the
// instance lock goes to `runtime`, away from other starts of the demo.
std::vector<std::string> GameEnvironment(const std::string& display, const std::string& runtime) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("SDL_VIDEODRIVER=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        v.rfind("XDG_RUNTIME_DIR=", 0) == 0)
      continue;
    env.push_back(v);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("SDL_AUDIODRIVER=dummy");
  env.push_back("XDG_RUNTIME_DIR=" + runtime);
  // SDL's own software renderer: the window is under test, not the GL driver (whose
  // libraries come and go and leave the checkers nothing to name).
  env.push_back("SDL_RENDER_DRIVER=software");
  return env;
}

// A started program, killed when the test leaves before it ended.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool started() const { return pid_ > 0; }
  // Waits for the end: the exit status, or -1 when it did not end within the time.
  int Wait(int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_;
};

// The top-level window with a name (the game's), or 0.
Window FindNamedWindow(Display* d) {
  Window root = 0, parent = 0, *kids = nullptr, found = 0;
  unsigned n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(d, kids[i], &name) && name) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable) found = kids[i];
      XFree(name);
    }
  }
  if (kids) XFree(kids);
  return found;
}

// The test's own requests may name a window that has just gone; such an error is no failure.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class VirtualX {
 public:
  VirtualX() {
    XSetErrorHandler(IgnoreXError);
    // Xvfb picks a free display and writes its number to the pipe.
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::vector<std::string> argv = {kXvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                           "1280x1024x24", "-nolisten", "tcp", "-terminate"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawn(&pid_, kXvfb, &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buf[16] = {};
    size_t got = 0;
    while (pid_ > 0 && got < sizeof buf - 1) {
      const ssize_t r = read(fds[0], buf + got, sizeof buf - 1 - got);
      if (r <= 0) break;
      got += size_t(r);
      if (std::memchr(buf, '\n', got)) break;
    }
    close(fds[0]);
    if (got > 0) display_ = ":" + std::string(buf, std::strcspn(buf, "\n"));
  }
  ~VirtualX() { Stop(); }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace

TEST(X11Window, ADestroyedWindowOrALostDisplayEndsTheGameAsACloseDoes) {
  if (!fs::exists(kXvfb)) GTEST_SKIP() << "no virtual X server";
  enum class Loss { WindowDestroyed, ServerGone };
  const struct {
    Loss loss;
    const char* line;
  } cases[] = {
      {Loss::WindowDestroyed, "vnrt: display: the window system refused a request"},
      {Loss::ServerGone, "vnrt: display: the connection to the window system was lost; the game ends"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    VirtualX x;
    ASSERT_FALSE(x.display().empty());
    TempDir root;
    const std::string game = root / "game";
    CopyDemoGame(game);
    Child program(Spawn({std::string(VNRT_BINARY_DIR) + "/vnrt"}, GameEnvironment(x.display(), root.path()),
                        root / "out", root / "err", game));
    ASSERT_TRUE(program.started());

    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    Window w = 0;
    for (int i = 0; i < 1200 && !(w = FindNamedWindow(d)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(w, 0u) << ReadTextFile(root / "err");
    // Playing: the settings written at the start are taken away and must come back at the end.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    fs::remove(game + "/data/Flag.odn");
    fs::remove(game + "/data/System.odn");
    if (c.loss == Loss::WindowDestroyed) {
      XDestroyWindow(d, w);
      XSync(d, False);
      XCloseDisplay(d);
    } else {
      XCloseDisplay(d);
      x.Stop();
    }
    EXPECT_EQ(program.Wait(30), 0) << ReadTextFile(root / "err");
    const std::string err = ReadTextFile(root / "err");
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    EXPECT_EQ(err.find("terminate"), std::string::npos) << err;
    for (const auto& [name, size] : {std::pair{"Flag.odn", 65920u}, std::pair{"System.odn", 97u}}) {
      const std::string path = game + "/data/" + name;
      EXPECT_EQ(fs::exists(path) ? fs::file_size(path) : 0u, size) << name;
    }
  }
}

namespace {
void SendWindowManagerMessage(Display* d, Window w, const char* type, long a0, const char* a1, const char* a2) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, type, False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = a0;
  e.xclient.data.l[1] = a1 ? long(XInternAtom(d, a1, False)) : 0;
  e.xclient.data.l[2] = a2 ? long(XInternAtom(d, a2, False)) : 0;
  e.xclient.data.l[3] = 2;  // from a pager, as a user's request
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  XFlush(d);
}

// A pointer event as the server would deliver it to the game's window.
void SendPointer(Display* d, Window w, int type, int x, int y) {
  XEvent e{};
  e.type = type;
  if (type == MotionNotify) {
    e.xmotion.window = w;
    e.xmotion.root = DefaultRootWindow(d);
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.same_screen = True;
  } else {
    e.xbutton.window = w;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    if (type == ButtonRelease) e.xbutton.state = Button1Mask;
  }
  XSendEvent(d, w, False, 0, &e);
  XFlush(d);
}

// The game's environment under a window manager. Under the address checks: SDL unloads
// the X libraries it loaded before the leak check runs, so what they keep cannot be told
// from a leak; the other runs check the game's own.
std::vector<std::string> ManagedEnvironment(const std::string& display, const std::string& runtime) {
  std::vector<std::string> env = GameEnvironment(display, runtime);
  for (std::string& v : env)
    if (v.rfind("ASAN_OPTIONS=", 0) == 0) v += ":detect_leaks=0";
  return env;
}

// The manager's client list, in order.
std::vector<Window> ManagedWindows(Display* d) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Window> list;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST", False), 0, 64, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success && data) {
    if (format == 32) list.assign(reinterpret_cast<const Window*>(data), reinterpret_cast<const Window*>(data) + count);
    XFree(data);
  }
  return list;
}

// Until the manager manages windows: a window mapped while it is still starting can stay
// unmapped, so a probe window is mapped, again if need be, until the manager lists it.
void WaitForManager(Display* d) {
  for (int i = 0; i < 100 && !XGetSelectionOwner(d, XInternAtom(d, "WM_S0", False)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int attempt = 0; attempt < 10; ++attempt) {
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 16, 16, 0, 0, 0);
    XMapWindow(d, probe);
    XFlush(d);
    bool listed = false;
    for (int i = 0; i < 20 && !listed; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      for (Window w : ManagedWindows(d)) listed |= w == probe;
    }
    XDestroyWindow(d, probe);
    XFlush(d);
    if (!listed) continue;
    for (int i = 0; i < 100 && !ManagedWindows(d).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return;
  }
}

// The game's window once the manager lists it, or 0 after a minute.
Window WaitForManagedWindow(Display* d) {
  for (int i = 0; i < 1200; ++i) {
    const std::vector<Window> list = ManagedWindows(d);
    if (!list.empty()) return list.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

struct Placement {
  int x = 0, y = 0;
  unsigned width = 0, height = 0;
  bool operator==(const Placement&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Placement& p) {
  return out << p.width << "x" << p.height << "+" << p.x << "+" << p.y;
}
Placement PlacementOf(Display* d, Window w) {
  Placement p;
  Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned border = 0, depth = 0;
  XGetGeometry(d, w, &root, &x, &y, &p.width, &p.height, &border, &depth);
  XTranslateCoordinates(d, w, root, 0, 0, &p.x, &p.y, &child);
  return p;
}

// Until the window has the size, for 20 s at most.
bool SizedWithin20s(Display* d, Window w, unsigned width, unsigned height) {
  for (int i = 0; i < 400; ++i) {
    const Placement p = PlacementOf(d, w);
    if (p.width == width && p.height == height) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}
}  // namespace

TEST(X11Window, TheWindowManagersFullScreenAndMaximiseAreRefusedAndItsCloseAsksFirst) {
  if (!fs::exists(kXvfb) || !fs::exists(kWindowManager)) GTEST_SKIP() << "no virtual X server or window manager";
  VirtualX x;
  ASSERT_FALSE(x.display().empty());
  TempDir root;
  const std::vector<std::string> env = ManagedEnvironment(x.display(), root.path());
  Child manager(Spawn({kWindowManager}, env, root / "wm-out", root / "wm-err"));
  ASSERT_TRUE(manager.started());
  const std::string game = root / "game";
  CopyDemoGame(game);
  Display* d = XOpenDisplay(x.display().c_str());
  ASSERT_NE(d, nullptr);
  WaitForManager(d);
  Child program(Spawn({std::string(VNRT_BINARY_DIR) + "/vnrt"}, env, root / "out", root / "err", game));
  ASSERT_TRUE(program.started());
  const Window w = WaitForManagedWindow(d);
  ASSERT_NE(w, 0u) << ReadTextFile(root / "err");
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const Placement placed = PlacementOf(d, w);
  EXPECT_EQ(placed.width, 1024u);
  EXPECT_EQ(placed.height, 768u);

  const struct {
    const char* what;
    const char* a1;
    const char* a2;
  } requests[] = {{"full screen", "_NET_WM_STATE_FULLSCREEN", nullptr},
                  {"maximise", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}};
  for (const auto& r : requests) {
    SCOPED_TRACE(r.what);
    SendWindowManagerMessage(d, w, "_NET_WM_STATE", 1, r.a1, r.a2);
    // The manager may act first; the game then takes the state back within a few turns.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 200 && !(PlacementOf(d, w) == placed); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(PlacementOf(d, w), placed) << ReadTextFile(root / "err");
  }

  // The close asks first; Yes of the box (at 1024 x 768) ends the game.
  SendWindowManagerMessage(d, w, "_NET_CLOSE_WINDOW", 0, nullptr, nullptr);
  EXPECT_EQ(program.Wait(1), -1) << "the game ended without asking";
  int status = -1;
  for (int i = 0; i < 30 && status < 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    SendPointer(d, w, MotionNotify, 379, 405);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SendPointer(d, w, ButtonPress, 379, 405);
    SendPointer(d, w, ButtonRelease, 379, 405);
    status = program.Wait(1);
  }
  XCloseDisplay(d);
  EXPECT_EQ(status, 0) << ReadTextFile(root / "err");
  manager.Stop();
}

// The game in its own full screen (its settings say so): when the window manager takes the
// full-screen state off, the game goes back to its window of the picture's size.
TEST(X11Window, LeavingFullScreenThroughTheWindowManagerGivesTheWindowBack) {
  if (!fs::exists(kXvfb) || !fs::exists(kWindowManager)) GTEST_SKIP() << "no virtual X server or window manager";
  VirtualX x;
  ASSERT_FALSE(x.display().empty());
  TempDir root, src, out;
  const std::vector<std::string> env = ManagedEnvironment(x.display(), root.path());
  Child manager(Spawn({kWindowManager}, env, root / "wm-out", root / "wm-err"));
  ASSERT_TRUE(manager.started());
  const std::string game = root / "game";
  CopyDemoGame(game);
  const std::string demo = std::string(VNRT_SOURCE_DIR) + "/demo";
  WriteTextFile(src / "system.txt", ReadTextFile(demo + "/system.txt"));
  WriteTextFile(src / "settings.txt", ReadTextFile(demo + "/settings.txt") + "full_screen = 1\nalt_tab_allowed = 1\n");
  PackFixture(src.path(), out.path());
  for (const char* f : {"System.ini", "data/System.odn", "data/Flag.odn"})
    fs::copy_file(out / f, game + "/" + f, fs::copy_options::overwrite_existing);
  Display* d = XOpenDisplay(x.display().c_str());
  ASSERT_NE(d, nullptr);
  WaitForManager(d);
  Child program(Spawn({std::string(VNRT_BINARY_DIR) + "/vnrt"}, env, root / "out", root / "err", game));
  ASSERT_TRUE(program.started());
  const Window w = WaitForManagedWindow(d);
  ASSERT_NE(w, 0u) << ReadTextFile(root / "err");
  ASSERT_TRUE(SizedWithin20s(d, w, 1280, 1024)) << "full screen over the whole screen";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  SendWindowManagerMessage(d, w, "_NET_WM_STATE", 0, "_NET_WM_STATE_FULLSCREEN", nullptr);
  EXPECT_TRUE(SizedWithin20s(d, w, 1024, 768)) << "the window of the picture's size, not " << PlacementOf(d, w) << "\n"
                                    << ReadTextFile(root / "err");
  XCloseDisplay(d);
}

// The window layer in this process, busy (no events read) while the manager gives the full
// screen it asked for and takes it back: the events read afterwards still tell that it left.
TEST(X11Window, AFullScreenGivenAndTakenBackWhileTheGameIsBusyIsLeft) {
  if (!fs::exists(kXvfb) || !fs::exists(kWindowManager)) GTEST_SKIP() << "no virtual X server or window manager";
#if defined(__SANITIZE_ADDRESS__)
  // SDL unloads the X libraries before the leak check; what they keep is not the game's.
  __lsan_disable();
#endif
  VirtualX x;
  ASSERT_FALSE(x.display().empty());
  TempDir root;
  Child manager(Spawn({kWindowManager}, GameEnvironment(x.display(), root.path()), root / "wm-out", root / "wm-err"));
  ASSERT_TRUE(manager.started());
  Display* d = XOpenDisplay(x.display().c_str());
  ASSERT_NE(d, nullptr);
  WaitForManager(d);
  setenv("DISPLAY", x.display().c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  ASSERT_TRUE(InitVideo());
  ASSERT_TRUE(CreateGameWindow("busy", 1024, 768));
  ShowGameWindow();
  SetGameWindowCoversDesktop(true);
  const Window w = WaitForManagedWindow(d);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(SizedWithin20s(d, w, 1280, 1024)) << "the manager gives the full screen";
  SendWindowManagerMessage(d, w, "_NET_WM_STATE", 0, "_NET_WM_STATE_FULLSCREEN", nullptr);
  ASSERT_TRUE(SizedWithin20s(d, w, 1024, 768)) << "the manager takes it back";
  bool left = false;
  for (int i = 0; i < 100 && !left; ++i) {
    PlatformEvent ev;
    while (PollEvent(&ev)) left |= ev.type == EventType::FullScreenLeft;
    if (!left) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(left);
  ShutdownVideo();
  XCloseDisplay(d);
  manager.Stop();
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
}
