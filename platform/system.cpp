/*
 * Gives the game its desktop services: message boxes, a lock file per title, filesystem and mount
 * queries, and the desktop's opener. Message boxes and shell opens can be recorded instead of
 * performed; their modes and lists share one mutex, and taking a list empties it. The lock
 * descriptor, the lock folder and the disc and volume overrides are plain globals outside that
 * mutex, so they are to be set before other threads use these functions.
 */
#include "platform/system.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

#include "platform/failure_log.h"
#include "platform/text.h"

extern char** environ;

namespace {
std::mutex g_lock;
MessageBoxMode g_box_mode = MessageBoxMode::Window;
std::vector<RecordedMessageBox> g_boxes;

std::string g_lock_folder;
int g_lock_fd = -1;

int g_cdrom_override = -1;
const std::vector<VolumeInfo>* g_volumes_override = nullptr;

bool g_record_shell = false;
std::vector<std::string> g_shell_opens;

std::string LockFolder() {
  // A folder set by the caller wins, then the session's runtime folder; an unset or empty variable
  // falls back to /tmp.
  if (!g_lock_folder.empty()) return g_lock_folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return runtime;
  return "/tmp";
}

// Decodes the octal escapes of /proc/mounts fields.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An escape needs three octal digits after the backslash: "\040" runs through 0, 4 and 32 and
    // becomes a space. Anything else is copied unchanged.
    if (s[i] == '\\' && i + 3 < s.size()) {
      int v = 0;
      bool ok = true;
      for (int k = 1; k <= 3; ++k) {
        if (i + k >= s.size() || s[i + k] < '0' || s[i + k] > '7') ok = false;
        else v = v * 8 + (s[i + k] - '0');
      }
      if (ok) {
        out += char(v);
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}
}  // namespace

void SetMessageBoxMode(MessageBoxMode mode) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_box_mode = mode;
}

void ShowMessageBox(const std::string& text_sjis, const std::string& caption_sjis) {
  std::string text = Cp932ToUtf8(text_sjis);
  std::string caption = Cp932ToUtf8(caption_sjis);
  MessageBoxMode mode;
  {
    // The mode is copied under the lock and the box is shown after it is released, since a modal
    // box blocks until the user answers.
    std::lock_guard<std::mutex> guard(g_lock);
    mode = g_box_mode;
    if (mode == MessageBoxMode::Record) {
      g_boxes.push_back({caption, text});
      return;
    }
  }
  // When SDL cannot show the box, the text still reaches stderr.
  if (mode == MessageBoxMode::Window &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption.c_str(), text.c_str(), nullptr) == 0) {
    return;
  }
  std::fprintf(stderr, "messagebox: %s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

std::vector<RecordedMessageBox> TakeRecordedMessageBoxes() {
  std::lock_guard<std::mutex> guard(g_lock);
  std::vector<RecordedMessageBox> out;
  out.swap(g_boxes);
  return out;
}

void SetInstanceLockFolder(const std::string& folder) { g_lock_folder = folder; }

bool AcquireInstanceLock(const std::string& title_sjis) {
  // A second open of the same file would conflict even with this process's own lock, so the old
  // one goes first.
  ReleaseInstanceLock();
  char name[64];
  // Hashing keeps slashes and Shift-JIS bytes of the title out of the file name.
  std::snprintf(name, sizeof name, "vnrt-%016zx.lock", std::hash<std::string>{}(title_sjis));
  std::string path = LockFolder() + "/" + name;
  // O_CLOEXEC keeps programs started later, such as the opener, from inheriting the descriptor and
  // holding the lock on. The file itself stays on disk; only the lock on it counts.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no place for a lock: do not refuse the start
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    ReportFailure(path, "held by another start of a game of the same title \"" + Cp932ToUtf8(title_sjis) + "\"");
    return false;
  }
  g_lock_fd = fd;
  return true;
}

void ReleaseInstanceLock() {
  if (g_lock_fd >= 0) {
    // Closing the last descriptor releases the lock; a forked child's copy never does.
    ::close(g_lock_fd);
    g_lock_fd = -1;
  }
}

bool IsFolderOnCdRom(const std::string& folder) {
  if (g_cdrom_override >= 0) return g_cdrom_override == 1;
  struct statfs fs;
  // A folder that cannot be queried counts as not on a disc.
  if (::statfs(folder.c_str(), &fs) != 0) return false;
  return fs.f_type == 0x9660 || fs.f_type == 0x15013346;
}

void SetCdRomOverride(int value) { g_cdrom_override = value; }

std::vector<VolumeInfo> ListVolumes() {
  if (g_volumes_override) return *g_volumes_override;
  std::vector<VolumeInfo> out;
  // Labels from /dev/disk/by-label, keyed by the device they point at.
  std::vector<std::pair<std::string, std::string>> labels;
  if (DIR* d = ::opendir("/dev/disk/by-label")) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::string link = std::string("/dev/disk/by-label/") + e->d_name;
      char real[PATH_MAX];
      if (::realpath(link.c_str(), real)) labels.push_back({real, Unescape(e->d_name)});
    }
    ::closedir(d);
  }
  std::ifstream mounts("/proc/self/mounts");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream in(line);
    std::string dev, dir, type;
    in >> dev >> dir >> type;
    // Mounts without a device node, such as proc or tmpfs, are left out.
    if (dev.rfind("/dev/", 0) != 0) continue;
    VolumeInfo v;
    v.root = Unescape(dir);
    v.fixed_or_cdrom = true;
    char real[PATH_MAX];
    // The mount may name its device through a symbolic link, so it is resolved as the label links
    // were; otherwise the comparison below could miss. A name that does not resolve is used as it
    // stands.
    std::string real_dev = ::realpath(dev.c_str(), real) ? std::string(real) : dev;
    for (auto& [d, l] : labels)
      if (d == real_dev) v.label = l;
    out.push_back(v);
  }
  return out;
}

void SetVolumesOverride(const std::vector<VolumeInfo>* volumes) { g_volumes_override = volumes; }

bool OpenWithDesktop(const std::string& target_utf8) {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_record_shell) {
      g_shell_opens.push_back(target_utf8);
      return true;
    }
  }
  std::string arg = target_utf8;
  char prog[] = "xdg-open";
  char* argv[] = {prog, arg.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // xdg-open returns quickly after handing the target to the desktop.
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An opener that was killed or exited with a non-zero code counts as a failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RecordShellOpens(bool on) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_record_shell = on;
  // Switching either way empties the list, so take the records before switching off.
  g_shell_opens.clear();
}

std::vector<std::string> TakeRecordedShellOpens() {
  std::lock_guard<std::mutex> guard(g_lock);
  std::vector<std::string> out;
  out.swap(g_shell_opens);
  return out;
}
