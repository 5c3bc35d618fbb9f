/*
 * Maps the paths the program asks for onto real files below the working folder and does the file
 * work on the result. The public functions pass their path through Resolve, which splits it,
 * settles '.' and '..', and then matches one component after another against the disk. An empty
 * string means refused or not found, and callers turn it into null, false or -1. The functions for
 * the working folder and the program folder take no part in this lookup.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/text.h"

namespace {

// Empty components are dropped, so "a\b//c/" gives a, b, c. That also loses a leading separator,
// which is why it is reported through `absolute`.
std::vector<std::string> SplitComponents(const std::string& path, bool* absolute) {
  std::vector<std::string> parts;
  std::string cur;
  *absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir == "/") return "/" + name;
  return dir + "/" + name;
}

// Finds `name` inside `dir` (exact, then any case, then the name read as Shift-JIS).
std::string MatchComponent(const std::string& dir, const std::string& name) {
  // The exact name goes first: it spares reading the folder, and it wins when two entries differ
  // only in case.
  if (Exists(Join(dir, name))) return name;
  std::string utf8;
  bool has_high = false;
  for (unsigned char c : name) has_high |= c >= 0x80;
  // A pure ASCII name reads the same in both encodings, so utf8 stays empty and the second
  // comparison is skipped.
  if (has_high) utf8 = Cp932ToUtf8(name);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return "";
  std::string found;
  while (dirent* e = ::readdir(d)) {
    // The first entry that fits is taken, in whatever order readdir gives them.
    if (strcasecmp(e->d_name, name.c_str()) == 0 || (!utf8.empty() && strcasecmp(e->d_name, utf8.c_str()) == 0)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

// Paths are resolved inside the working folder (the game folder): an absolute path, a
// drive name and a '..' that would leave the folder are refused with a line on stderr.
std::string Resolve(const std::string& path, bool keep_last) {
  bool absolute = false;
  std::vector<std::string> parts = SplitComponents(path, &absolute);
  const char* refusal = nullptr;
  if (absolute) refusal = "an absolute path";
  else if (!parts.empty() && parts[0].size() >= 2 && parts[0][1] == ':') refusal = "a drive name";
  std::vector<std::string> kept;
  // '..' is settled on the text, before the disk is looked at: "a/../b" becomes "b" even when
  // there is no folder a, and "a/../../b" is refused at the second '..', where nothing is left to
  // drop.
  for (size_t i = 0; !refusal && i < parts.size(); ++i) {
    if (parts[i] == ".") continue;
    if (parts[i] != "..") {
      kept.push_back(parts[i]);
    } else if (kept.empty()) {
      refusal = "'..' leaves the game folder";
    } else {
      kept.pop_back();
    }
  }
  if (refusal) {
    std::fprintf(stderr, "file lookup: %s: refused, %s\n", Cp932ToUtf8(path).c_str(), refusal);
    return "";
  }
  // An empty path names nothing, while "." or "a/.." names the working folder itself.
  if (kept.empty()) return parts.empty() ? "" : ".";
  std::string cur;
  for (size_t i = 0; i < kept.size(); ++i) {
    // The spelling on disk replaces the one asked for: "Data/BG.BMP" becomes "data/bg.bmp" when
    // those are the names there.
    std::string m = MatchComponent(cur, kept[i]);
    if (m.empty()) {
      // Only the last component may be missing; a missing folder on the way still ends the lookup.
      if (keep_last && i + 1 == kept.size()) {
        m = kept[i];
      } else {
        return "";
      }
    }
    cur = Join(cur, m);
  }
  return cur;
}

}  // namespace

std::string FindPath(const std::string& path) { return Resolve(path, false); }
std::string PathForWriting(const std::string& path) { return Resolve(path, true); }

FILE* OpenFile(const std::string& path, const char* mode) {
  // "r+" counts as reading here too, so it does not create a file.
  std::string real = mode[0] == 'r' ? FindPath(path) : PathForWriting(path);
  if (real.empty()) return nullptr;
  return std::fopen(real.c_str(), mode);
}

bool FileExists(const std::string& path) {
  std::string real = FindPath(path);
  struct stat st;
  return !real.empty() && ::stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  std::string real = FindPath(path);
  struct stat st;
  return !real.empty() && ::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileSize(const std::string& path) {
  std::string real = FindPath(path);
  struct stat st;
  if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return int64_t(st.st_size);
}

bool MakeDirectory(const std::string& path) {
  // An existing folder is a success. Otherwise one level is made, since PathForWriting gives ""
  // when the parent is missing.
  if (DirectoryExists(path)) return true;
  std::string real = PathForWriting(path);
  return !real.empty() && ::mkdir(real.c_str(), 0755) == 0;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out) {
  FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  // Cleared only after the file has opened, so a missing file leaves the caller's data as it was.
  out->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  // fread returns 0 both at the end and on an error; ferror tells them apart.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool WriteFileAtomic(const std::string& path, const void* data, size_t size) {
  std::string real = PathForWriting(path);
  if (real.empty()) return false;
  // A fresh temporary file beside the target: never one that exists, never through a link.
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // Process 123 writing save.dat tries save.dat.tmp123, then save.dat.tmp123.1 and so on while
    // the name is taken.
    tmp = real + ".tmp" + std::to_string(::getpid()) + (attempt ? "." + std::to_string(attempt) : "");
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  bool ok = true;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped.
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += w;
    left -= size_t(w);
  }
  // The data must be on disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), real.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const size_t slash = real.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : real.substr(0, slash);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file already stands under its name here; false says that the rename is not known to be
  // on disk.
  if (dir < 0) return false;
  ok = ::fsync(dir) == 0;
  ::close(dir);
  return ok;
}

bool SetWorkingFolder(const std::string& folder) { return ::chdir(folder.c_str()) == 0; }

std::string GetWorkingFolder() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

std::string ProgramFolder() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string p(buf, size_t(n));
  size_t slash = p.rfind('/');
  // "/usr/games/x" gives "/usr/games", and "/x" gives "/".
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash == 0 ? 1 : slash);
}
