/*
 * Prints failures to stderr and remembers the latest one for LastFailure. Both ReportFailure
 * overloads end in the string version, which takes the lock.
 */
#include "platform/failure_log.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_mutex;
std::string g_last;
}  // namespace

void ReportFailure(const std::string& file, const std::string& reason) {
  const std::string line = file + ": " + reason;
  std::lock_guard<std::mutex> hold(g_mutex);
  // Printing and storing share one lock, so the remembered line is the last one printed.
  std::fprintf(stderr, "vnrt: %s\n", line.c_str());
  g_last = line;
}

void ReportFailure(std::FILE* file, const std::string& reason) {
  std::string name = "(unnamed file)";
  if (file) {
    char link[64], path[4096], cwd[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", ::fileno(file));
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    // readlink adds no terminator, so the length comes from n.
    if (n > 0) {
      name.assign(path, size_t(n));
      if (::getcwd(cwd, sizeof cwd)) {
        // The slash keeps sibling folders apart: from /a/b, /a/b/x becomes x, but /a/bc/x stays
        // whole.
        const std::string prefix = std::string(cwd) + "/";
        if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
      }
    }
  }
  ReportFailure(name, reason);
}

std::string LastFailure() {
  std::lock_guard<std::mutex> hold(g_mutex);
  return g_last;
}

void ClearLastFailure() {
  std::lock_guard<std::mutex> hold(g_mutex);
  g_last.clear();
}
