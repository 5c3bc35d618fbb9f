// vnrt-run: starts a game folder exactly as the game program does, headless, on the
// virtual clock in lockstep (33 ms a turn, one frame a turn), or with --realtime on the
// real clock with the free-running render thread.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "core/shell/main_loop.h"
#include "core/screen_buffers.h"
#include "core/shell/startup.h"
#include "core/system_ini.h"
#include "platform/failure_log.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/local_date.h"
#include "platform/png_io.h"
#include "platform/presenter.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {
struct Options {
  // A negative count means no limit. ParseNumber rejects negative values, so -1 can only be this
  // default.
  long long turns = -1;
  std::string input, frames, game;
  std::string audio;
  long long every = 1;
  long long from = 0;  // frames are written from this turn on
  int desktop_w = 1920, desktop_h = 1080;
  // A fixed default, so runs without --seed all start from the same value.
  uint32_t seed = 12345;
  bool realtime = false;
  bool presented = false;  // --frames writes the frames as presented (with the movie texture)
};

Options g_opt;
// Input events keyed by the turn they are due on. ParseInput fills it before the game starts and
// OnTurn reads it. Events with the same turn keep their insertion order, which a click relies on:
// move, then down, then up.
std::multimap<uint64_t, PlatformEvent> g_events;
bool g_limit_reached = false;
// Copy of the latest composed frame. It stays empty when no --frames folder is given and with
// --presented, and main then writes no closing frame.
std::vector<uint8_t> g_last_frame;
uint64_t g_last_frame_turn = 0;
uint64_t g_last_written_turn = 0;

// Exits with code 2, as main does for an input file it cannot use. Since it never returns, callers
// need no error path after it.
[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr, "vnrt-run: %s\n", why);
  std::fprintf(stderr,
               "usage: vnrt-run [--realtime] [--turns N] [--input FILE] [--frames DIR [--every K] [--from N] [--presented]] [--audio FILE.wav] [--desktop WxH] "
               "[--seed N] "
               "GAME_DIR\n");
  std::exit(2);
}

// Reads one event per line as "turn word arguments", for example "30 click 400 300". Empty lines
// and lines starting with # are skipped. Returns false if the file cannot be opened or at the
// first malformed event, and main then stops before the game starts.
bool ParseInput(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    long long turn;
    std::string what;
    if (!(s >> turn >> what)) continue;
    // Reports the file, line number and text, and gives back false so that a caller can write
    // "return bad()".
    auto bad = [&] {
      std::fprintf(stderr, "vnrt-run: %s:%d: cannot read \"%s\"\n", path.c_str(), line_no, line.c_str());
      return false;
    };
    PlatformEvent ev;
    if (what == "click" || what == "rclick") {
      int x, y;
      if (!(s >> x >> y)) return bad();
      bool left = what == "click";
      // The pointer is moved to the spot before the button goes down, and all three events fall on
      // the same turn.
      PlatformEvent move{EventType::MouseMove, x, y, 0, Key::Count};
      g_events.insert({uint64_t(turn), move});
      g_events.insert({uint64_t(turn), {left ? EventType::LeftDown : EventType::RightDown, x, y, 0, Key::Count}});
      g_events.insert({uint64_t(turn), {left ? EventType::LeftUp : EventType::RightUp, x, y, 0, Key::Count}});
      continue;
    }
    if (what == "press" || what == "release") {
      // The left button held from a press to its release: moves between them drag.
      int x, y;
      if (!(s >> x >> y)) return bad();
      g_events.insert({uint64_t(turn), {EventType::MouseMove, x, y, 0, Key::Count}});
      g_events.insert({uint64_t(turn), {what == "press" ? EventType::LeftDown : EventType::LeftUp, x, y, 0, Key::Count}});
      continue;
    }
    if (what == "move") {
      int x, y;
      if (!(s >> x >> y)) return bad();
      ev = {EventType::MouseMove, x, y, 0, Key::Count};
    } else if (what == "wheel") {
      int d;
      if (!(s >> d) || (d != 1 && d != -1)) return bad();
      ev.type = EventType::Wheel;
      ev.wheel = d;
    } else if (what == "key") {
      std::string name, dir;
      Key key;
      // The order of the tests matters: the name is looked up only once both words were read, and
      // key holds a value only after KeyFromName has succeeded.
      if (!(s >> name >> dir) || !KeyFromName(name, &key) || (dir != "down" && dir != "up")) return bad();
      ev.type = dir == "down" ? EventType::KeyDown : EventType::KeyUp;
      ev.key = key;
    } else if (what == "close") {
      ev.type = EventType::Close;
    } else if (what == "command") {
      if (!(s >> ev.command)) return bad();
      ev.type = EventType::Command;
    } else {
      return bad();
    }
    // Shared insert for the words that make a single event. The click and press branches have
    // already added theirs and continued.
    g_events.insert({uint64_t(turn), ev});
  }
  return true;
}

bool g_frame_write_failed = false;

// Writes a composed frame as a PNG. The frame holds B, G, R rows bottom-up with no padding, while
// the PNG needs R, G, B rows top-down.
void WriteFrame(uint64_t turn, const uint8_t* frame) {
  const int w = ScreenWidth, h = ScreenHeight;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    // Flips the picture: with h = 600, output row 0 comes from source row 599 and output row 599
    // from source row 0.
    const uint8_t* src = frame + size_t(h - 1 - y) * w * 3;
    uint8_t* dst = rgb.data() + size_t(y) * w * 3;
    for (int x = 0; x < w; ++x) {
      dst[3 * x + 0] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x + 0];
    }
  }
  char name[64];
  std::snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(turn));
  if (!WritePngRgb(g_opt.frames + name, w, h, rgb.data())) {
    std::fprintf(stderr, "vnrt-run: cannot write %s%s\n", g_opt.frames.c_str(), name);
    // The run's frames would be incomplete: it stops and fails.
    g_frame_write_failed = true;
    RequestQuit();
  }
  // Set after a failed write too, so main does not try the same frame again at the end.
  g_last_written_turn = turn;
}

void OnTurn(uint64_t turn) {
  // Turn N itself still runs with --turns N; the first turn past it asks to quit. Returning here
  // means that turn renders no audio and injects no events.
  if (g_opt.turns >= 0 && turn > uint64_t(g_opt.turns)) {
    g_limit_reached = true;
    RequestQuit();
    return;
  }
  RenderAudioToClock();
  auto range = g_events.equal_range(turn);
  for (auto it = range.first; it != range.second; ++it) InjectEvent(it->second);
}

// A presented frame (B, G, R, A rows top-down) as a PNG.
void WritePresentedFrame(uint64_t turn) {
  std::vector<uint8_t> bgra;
  int w = 0, h = 0;
  // With no captured frame to take, no file is written and the last written turn stays as it was.
  if (!TakeCapturedFrame(&bgra, &w, &h) || w <= 0 || h <= 0) return;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (size_t i = 0, n = size_t(w) * h; i < n; ++i) {
    // Four bytes in, three out, alpha dropped: pixel 2 is read from bytes 8 to 10 and stored in
    // bytes 6 to 8.
    rgb[3 * i] = bgra[4 * i + 2];
    rgb[3 * i + 1] = bgra[4 * i + 1];
    rgb[3 * i + 2] = bgra[4 * i];
  }
  char name[64];
  std::snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(turn));
  if (!WritePngRgb(g_opt.frames + name, w, h, rgb.data())) {
    std::fprintf(stderr, "vnrt-run: cannot write %s%s\n", g_opt.frames.c_str(), name);
    g_frame_write_failed = true;
    RequestQuit();
  }
  g_last_written_turn = turn;
}

void OnFrame(uint64_t turn) {
  if (g_opt.frames.empty() || !FrameBuffer) return;
  if (g_opt.presented) {
    if (turn % uint64_t(g_opt.every) == 0) WritePresentedFrame(turn);
    return;
  }
  const size_t size = size_t(ScreenWidth) * ScreenHeight * 3;
  {
    // With --realtime the render thread may be composing: the last composed frame.
    SceneLockGuard lock;
    g_last_frame.assign(FrameBuffer, FrameBuffer + size);
  }
  g_last_frame_turn = turn;
  // The first test guards the second: the subtraction is unsigned and would wrap for a turn before
  // --from. With --from 10 --every 5, turns 10, 15 and 20 are written. The copy is used, so the
  // PNG is encoded after the scene lock is released.
  if (turn >= uint64_t(g_opt.from) && (turn - uint64_t(g_opt.from)) % uint64_t(g_opt.every) == 0)
    WriteFrame(turn, g_last_frame.data());
}

// Accepts only a whole non-negative decimal number. "12x" leaves end on the x and is refused; an
// empty string needs its own test, because strtoll would give 0 with end on the terminator.
long long ParseNumber(const char* s, const char* what) {
  char* end = nullptr;
  long long v = std::strtoll(s, &end, 10);
  if (!*s || *end || v < 0) Usage(what);
  return v;
}
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the option's value and advances i, so the loop does not read the value as an option or
    // a game folder.
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) Usage(("missing value for " + a).c_str());
      return argv[++i];
    };
    if (a == "--turns") g_opt.turns = ParseNumber(next(), "bad --turns");
    else if (a == "--input") g_opt.input = next();
    else if (a == "--frames") g_opt.frames = next();
    else if (a == "--audio") g_opt.audio = next();
    else if (a == "--every") g_opt.every = std::max(1LL, ParseNumber(next(), "bad --every"));
    else if (a == "--from") g_opt.from = ParseNumber(next(), "bad --from");
    else if (a == "--realtime") g_opt.realtime = true;
    else if (a == "--presented") g_opt.presented = true;
    else if (a == "--seed") g_opt.seed = uint32_t(ParseNumber(next(), "bad --seed"));
    else if (a == "--desktop") {
      const char* v = next();
      if (std::sscanf(v, "%dx%d", &g_opt.desktop_w, &g_opt.desktop_h) != 2 || g_opt.desktop_w <= 0 ||
          g_opt.desktop_h <= 0)
        Usage("bad --desktop");
    } else if (!a.empty() && a[0] == '-') Usage(("unknown option " + a).c_str());
    else if (g_opt.game.empty()) g_opt.game = a;
    else Usage("more than one game folder");
  }
  if (g_opt.game.empty()) Usage("no game folder");
  if (!g_opt.input.empty() && !ParseInput(g_opt.input)) {
    std::fprintf(stderr, "vnrt-run: cannot read input %s\n", g_opt.input.c_str());
    return 2;
  }
  if (!g_opt.frames.empty()) {
    std::error_code made;
    // Done before the working folder changes, so a relative path is created where the runner was
    // started. A folder that already exists is not an error.
    std::filesystem::create_directories(g_opt.frames, made);
    if (made) {
      std::fprintf(stderr, "vnrt-run: cannot create %s: %s\n", g_opt.frames.c_str(), made.message().c_str());
      return 1;
    }
    // Frames go where the runner was started, not into the game folder.
    if (g_opt.frames[0] != '/') g_opt.frames = GetWorkingFolder() + "/" + g_opt.frames;
  }
  // The sound capture goes where the runner was started, not into the game folder.
  if (!g_opt.audio.empty() && g_opt.audio[0] != '/') g_opt.audio = GetWorkingFolder() + "/" + g_opt.audio;
  // From here relative paths refer to the game folder. The input file has already been read, so
  // its path was resolved from the starting folder.
  if (!SetWorkingFolder(g_opt.game)) {
    std::fprintf(stderr, "vnrt-run: cannot enter %s\n", g_opt.game.c_str());
    return 1;
  }
  if (!FileExists("System.ini")) {
    std::fprintf(stderr, "vnrt-run: %s has no System.ini\n", g_opt.game.c_str());
    return 1;
  }

  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The video driver is always replaced, but an audio driver already set in the environment is
  // kept.
  if (!getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  SetMessageBoxMode(MessageBoxMode::Stderr);
  SetFocusOverride(1);
  SetDesktopSizeOverride(g_opt.desktop_w, g_opt.desktop_h);
  // mkdtemp replaces the X characters in place, so this must be a writable array, and afterwards
  // it holds the real folder name. Each run gets its own folder.
  char lock_dir[] = "/tmp/vnrt-run-XXXXXX";
  if (mkdtemp(lock_dir)) SetInstanceLockFolder(lock_dir);
  StartupOptions options;
  options.lockstep = !g_opt.realtime;
  options.has_seed = true;
  options.seed = g_opt.seed;
  SetStartupOptions(options);
  // Save dates follow the virtual clock from a fixed start.
  const LocalDate start_date{2000, 1, 6, 1, 0, 0, 0, 0};
  if (!g_opt.realtime) SetFixedLocalDate(&start_date);
  if (!g_opt.audio.empty()) SetAudioCaptureFile(g_opt.audio);
  if (g_opt.presented) SetPresentCapture(true);
  // Both hooks are set before WinMain, which runs the whole game and returns only when it ends.
  SetTurnHook(OnTurn);
  SetFrameHook(OnFrame);

  int result = WinMain();
  if (lock_dir[0]) {
    std::string lock_folder = lock_dir;
    if (DIR* d = opendir(lock_dir)) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') unlink((lock_folder + "/" + e->d_name).c_str());
      closedir(d);
    }
    rmdir(lock_dir);
  }
  if (result != 0) {
    const std::string why = LastFailure();
    std::fprintf(stderr, "vnrt-run: the game in %s could not start (code %d): %s\n", g_opt.game.c_str(), result,
                 why.empty() ? "no reason was given" : why.c_str());
    return 1;
  }
  // The final frame is kept even when it is off the --every schedule: with --every 10 and a last
  // frame at turn 57, frame-000057.png follows frame-000050.png.
  if (!g_last_frame.empty() && g_last_written_turn != g_last_frame_turn) WriteFrame(g_last_frame_turn, g_last_frame.data());
  // Tested after the closing frame, because that write can fail as well.
  if (g_frame_write_failed) return 1;
  const unsigned long long turns = LogicTurnCount();
  if (g_limit_reached)
    std::printf("vnrt-run: turn limit %lld reached\n", g_opt.turns);
  else
    std::printf("vnrt-run: game ended after %llu turns\n", turns);
  return 0;
}
