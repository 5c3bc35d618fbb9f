/*
 * Gives the tests scratch folders, file access, child processes, injected key events and small
 * archives. The folder classes undo their effect in their destructors, and RunProgram builds on
 * TempDir and ReadTextFile to collect a child's output, which PackFixture then uses to report a
 * failed pack.
 */
#include "tests/test_util.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

void CopyDemoGame(const std::string& to) {
  std::filesystem::copy(std::string(VNRT_BINARY_DIR) + "/demo-game", to, std::filesystem::copy_options::recursive);
  std::filesystem::remove(to + "/data/Flag.odn");
}

TempDir::TempDir() {
  char tmpl[] = "/tmp/vnrt-test-XXXXXX";
  // mkdtemp fills in the X's in place, so the template must be a writable array.
  char* p = mkdtemp(tmpl);
  path_ = p ? p : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  // The fallback path is the shared /tmp itself and must not be removed. The error code overload
  // reports a failed removal without throwing from the destructor.
  if (path_ != "/tmp") std::filesystem::remove_all(path_, ec);
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::string& folder) {
  old_ = std::filesystem::current_path().string();
  std::filesystem::current_path(folder);
}
ScopedWorkingFolder::~ScopedWorkingFolder() { std::filesystem::current_path(old_); }

void WriteTextFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Output goes to files, so a child that writes a lot cannot block on a full pipe. argv[0] must be
// a path, since posix_spawn does not search PATH. An exit code of -1 means the spawn failed or the
// child did not exit normally.
ProgramResult RunProgram(const std::vector<std::string>& argv) {
  TempDir dir;
  std::string out_path = dir / "out", err_path = dir / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return {-1, "", "spawn failed"};
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadTextFile(out_path), ReadTextFile(err_path)};
}

void PressKey(Key key, bool down) {
  PlatformEvent ev{};
  ev.type = down ? EventType::KeyDown : EventType::KeyUp;
  ev.key = key;
  InjectEvent(ev);
  PlatformEvent got;
  while (PollEvent(&got)) {
  }
}

void HoldCtrl(bool down) { PressKey(Key::Ctrl, down); }

std::string UnmaskedTextArchive(const std::vector<std::string>& entries) {
  std::string dir, body;
  char rec[17];
  for (const std::string& e : entries) {
    // A record is eight zeros and the entry's offset within the body in hex, 16 characters plus
    // the terminating zero. For "ab" and "c" the offsets are 0 and 2.
    std::snprintf(rec, sizeof rec, "00000000%08x", unsigned(body.size()));
    dir += rec;
    body += e;
  }
  return dir + "00000000ffffffff" + body;
}

std::string PackFixture(const std::string& src, const std::string& out) {
  ProgramResult r = RunProgram({VNRT_PACK_PATH, src, out});
  // EXPECT lets the function go on and return its value, which ASSERT does not allow in a non-void
  // function.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return out;
}
