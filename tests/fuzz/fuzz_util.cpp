/*
 * Gives the fuzz targets one scratch folder per process and the helpers that depend on it. The
 * folder is made by whichever call needs it first and becomes the working folder, so the file
 * writer and the screen set-up both ask for it before anything else. A folder or file that cannot
 * be made aborts the run, so a broken environment never passes for a harmless input.
 */
#include "tests/fuzz/fuzz_util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/screen_buffers.h"
#include "platform/files.h"
#include "platform/system.h"
#include "state/system_info.h"

const std::string& FuzzFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vnrt-fuzz-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, zero-terminated buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!::mkdtemp(buf.data())) std::abort();
    std::string f(buf.data());
    ::mkdir((f + "/data").c_str(), 0755);
    ::mkdir((f + "/snd").c_str(), 0755);
    if (!SetWorkingFolder(f)) std::abort();
    return f;
  }();
  return folder;
}

void WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
  FuzzFolder();
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

std::vector<std::string> SplitInput(const uint8_t* data, size_t size, const std::string& mark, size_t parts) {
  std::string s(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> out;
  // Stops one short of `parts`, so the last part keeps any further marks: "a|b|c|d" with mark "|"
  // and 3 parts gives "a", "b", "c|d". Missing parts come back empty.
  while (out.size() + 1 < parts) {
    const size_t at = s.find(mark);
    if (at == std::string::npos) break;
    out.push_back(s.substr(0, at));
    s.erase(0, at + mark.size());
  }
  out.push_back(s);
  while (out.size() < parts) out.emplace_back();
  return out;
}

bool SetUpFuzzScreen() {
  FuzzFolder();
  SetMessageBoxMode(MessageBoxMode::Record);
  ScreenWidth = 640;
  ScreenHeight = 480;
  ScreenMetrics = MetricsForWidth(640);
  return CreateScreenBuffers();
}
