// Small helpers shared by the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

// A fresh folder under /tmp, removed with its contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

 private:
  std::string path_;
};

// Changes the working folder for a scope.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::string& folder);
  ~ScopedWorkingFolder();

 private:
  std::string old_;
};

// A private copy of the built demo game at `to`, without the read marks a played copy keeps.
// Tests never run the shared folder itself: a run writes its data folder while others copy it.
void CopyDemoGame(const std::string& to);

// Scripted input that picks "start" on the demo's title menu: the pointer moved onto the
// button, a click, then the pointer moved to (500, 600), where the demo tests click on.
inline constexpr const char* kDemoStartInput = "30 move 512 420\n31 click 512 420\n32 move 500 600\n";

void WriteTextFile(const std::string& path, const std::string& text);
std::string ReadTextFile(const std::string& path);

struct ProgramResult {
  int exit_code;
  std::string out;
  std::string err;
};
// A key pressed or let go as if the window system delivered the event; the queue is emptied.
void PressKey(Key key, bool down);
// Ctrl held down or let go.
void HoldCtrl(bool down);

// A small repeatable random source of the fuzz-style tests: next() gives 0..32767.
class TestRandom {
 public:
  explicit TestRandom(uint32_t seed) : seed_(seed) {}
  uint32_t operator()() {
    seed_ = seed_ * 1103515245u + 12345u;
    return (seed_ >> 16) & 0x7fff;
  }

 private:
  uint32_t seed_;
};

// Runs a program with an argument vector (no shell), capturing its output.
ProgramResult RunProgram(const std::vector<std::string>& argv);

// An unmasked text archive: a directory record per entry, the terminator, then the entries.
std::string UnmaskedTextArchive(const std::vector<std::string>& entries);

// Packs a source folder with vnrt-pack into a new game folder; fails the test on error.
std::string PackFixture(const std::string& src, const std::string& out);
