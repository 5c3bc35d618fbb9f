// The game in a real X window (a virtual X server): a window destroyed from outside and a
// display connection that breaks both end the game as a close does, with data/ written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_util.h"

// Last: its macros (None, True, ...) would clash with the names above.
#include <X11/Xlib.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char kXvfb[] = "/usr/bin/Xvfb";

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
  return env;
}

// Waits for the child to end; -1 when it did not within the time.
int WaitExit(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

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

class VirtualX {
 public:
  VirtualX() {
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
    const pid_t pid = Spawn({std::string(VNRT_BINARY_DIR) + "/vnrt"}, GameEnvironment(x.display(), root.path()), root / "out",
                            root / "err", game);
    ASSERT_GT(pid, 0);

    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    Window w = 0;
    for (int i = 0; i < 300 && !(w = FindNamedWindow(d)); ++i)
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
    EXPECT_EQ(WaitExit(pid, 30), 0) << ReadTextFile(root / "err");
    const std::string err = ReadTextFile(root / "err");
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    EXPECT_EQ(err.find("terminate"), std::string::npos) << err;
    for (const auto& [name, size] : {std::pair{"Flag.odn", 65920u}, std::pair{"System.odn", 97u}}) {
      const std::string path = game + "/data/" + name;
      EXPECT_EQ(fs::exists(path) ? fs::file_size(path) : 0u, size) << name;
    }
  }
}
