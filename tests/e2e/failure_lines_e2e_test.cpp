// Every refusal and failure names its file and its reason on stderr, and vnrt-run's
// "could not start" repeats the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "script/text_archive.h"
#include "tests/test_util.h"

namespace fs = std::filesystem;

namespace {
// A file that cannot be opened gives an empty string here, not an error.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed by the end of the statement, and the
// program run next finds the bytes on disk.
void WriteBytes(const fs::path& p, const std::string& b) { std::ofstream(p, std::ios::binary | std::ios::trunc) << b; }

void Truncate(const fs::path& p, size_t size) {
  std::string b = ReadBytes(p);
  // The minimum matters because resize would pad a shorter file with zero bytes. A file already
  // below the size keeps its content.
  b.resize(std::min(b.size(), size));
  WriteBytes(p, b);
}

// System.ini with its resolution code replaced.
void SetResolutionCode(const fs::path& p, char code) {
  // Two strings stand before the code, each led by its length as four decimal digits. With lengths
  // 0005 and 0003, the second length is read at 4 + 5 = 9 and the code sits at 4 + 5 + 4 + 3 = 16.
  // The file must still be intact: stoi throws on a length without digits, and the final index is
  // not checked. The code is a raw byte, so 7 means the value 7 and not the digit character.
  std::string b = ReadBytes(p);
  const size_t l1 = size_t(std::stoi(b.substr(0, 4)));
  const size_t l2 = size_t(std::stoi(b.substr(4 + l1, 4)));
  b[4 + l1 + 4 + l2] = code;
  WriteBytes(p, b);
}

// A system script set whose script 0 is `text`.
void WriteSystemScript(const fs::path& p, const std::string& text) {
  std::string a = UnmaskedTextArchive({text});
  // The archive is built plain, and the unmasking step is run over it to get the masked form for
  // the disk. This relies on that step being its own inverse.
  UnmaskTextArchive(reinterpret_cast<uint8_t*>(a.data()), a.size());
  WriteBytes(p, a);
}
}  // namespace

TEST(E2eFailureLines, EachDamagedOrMissingInputNamesItsFileAndReason) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;
    // Must begin with "vnrt: ", since the loop cuts off those six characters to build the "could
    // not start" text.
    const char* line;        // expected on stderr
    bool refused_at_start;   // "could not start" repeats the line
  };
  // Scripts are counted from 0 but statements from 1: in the last case SetTitel follows SetFlag
  // and is reported as statement 2. The two picture cases do the same damage, a cut at 30000
  // bytes, and each looks for a different line that it causes.
  const Case cases[] = {
      {"resolution code out of range", [](const fs::path& g) { SetResolutionCode(g / "System.ini", 7); },
       "vnrt: System.ini: refused: resolution code 7 is not 0, 1 or 2", true},
      {"System.ini cut off", [](const fs::path& g) { Truncate(g / "System.ini", 40); },
       "vnrt: System.ini: refused: the resolution or the voice-channel names are cut off", true},
      {"System.ini length not digits", [](const fs::path& g) { WriteBytes(g / "System.ini", "00x5abc"); },
       "vnrt: System.ini: refused: the length of string_a is not four digits of at most 47", true},
      {"system scripts missing", [](const fs::path& g) { fs::remove(g / "data02.odn"); },
       "vnrt: data02.odn: is missing or empty (error code [0x08579502])", true},
      {"story scripts missing", [](const fs::path& g) { fs::remove(g / "data03.odn"); },
       "vnrt: data03.odn: is missing or empty (error code [0x08579502])", true},
      {"picture archive missing", [](const fs::path& g) { fs::remove(g / "Data00.odn"); },
       "vnrt: Data00.odn: cannot be opened (error code [0x18568700])", false},
      {"picture archive cut off", [](const fs::path& g) { Truncate(g / "Data00.odn", 30000); },
       "vnrt: Data00.odn: picture entry 3 starts past the archive's end", false},
      {"picture entry cut off", [](const fs::path& g) { Truncate(g / "Data00.odn", 30000); },
       "vnrt: Data00.odn: picture entry 1 runs past the archive's end (read as far as it goes)", false},
      {"music archive cut off", [](const fs::path& g) { Truncate(g / "data05.odn", 20000); },
       "vnrt: data05.odn: sound entry 1 runs past the archive's end", false},
      {"a statement naming no command",
       [](const fs::path& g) { WriteSystemScript(g / "data02.odn", "%SetFlag(0);\r\n%SetTitel(\"x\");%Game_END();"); },
       "vnrt: data02.odn: system script 0, statement 2: \"SetTitel\" is no command", false},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps one case's damage out of the next.
    TempDir root;
    const fs::path game = fs::path(root.path()) / "game";
    CopyDemoGame(game.string());
    c.damage(game);
    // "start" picked on the title menu: the story reads its pictures and music.
    WriteTextFile(root / "start.txt", kDemoStartInput);
    const ProgramResult r = RunProgram({VNRT_RUN_PATH, "--turns", "300", "--input", root / "start.txt", game.string()});
    // The added newline makes the match reach the line's end, so extra words after the reason fail
    // the test.
    EXPECT_NE(r.err.find(std::string(c.line) + "\n"), std::string::npos) << c.what << "\n" << r.err;
    const std::string start_refused = "could not start (code 1): " + std::string(c.line).substr(6) + "\n";
    if (c.refused_at_start) {
      EXPECT_EQ(r.exit_code, 1) << c.what;
      EXPECT_NE(r.err.find(start_refused), std::string::npos) << c.what << "\n" << r.err;
    } else {
      // Here the game starts and meets the damage later. The exit code is left unchecked.
      EXPECT_EQ(r.err.find("could not start"), std::string::npos) << c.what << "\n" << r.err;
    }
  }
}

// env removes the display variables and any chosen video driver from the child's environment, so
// the result does not depend on the machine's desktop. No game path is passed: -C makes the game
// folder the working directory instead.
TEST(E2eFailureLines, TheGameWithoutADisplaySaysSoAndFails) {
  TempDir root;
  const fs::path game = fs::path(root.path()) / "game";
  CopyDemoGame(game.string());
  // A lock folder of its own: a game of the same title running elsewhere does not refuse it.
  const ProgramResult r = RunProgram({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                                      "SDL_VIDEODRIVER", "-C", game.string(), "SDL_AUDIODRIVER=dummy",
                                      "XDG_RUNTIME_DIR=" + root.path(),
                                      std::string(VNRT_BINARY_DIR) + "/vnrt"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("vnrt: display: none found"), std::string::npos) << r.err;
}

TEST(E2eFailureLines, FramesGoIntoANewFolderAndAFrameNotWrittenFails) {
  TempDir root, game;
  CopyDemoGame(game.path());
  const fs::path demo = game.path();
  // Neither "a" nor "b" exists yet, so both levels have to be created.
  const fs::path frames = fs::path(root.path()) / "a" / "b";
  ProgramResult r = RunProgram({VNRT_RUN_PATH, "--turns", "3", "--frames", frames.string(), demo.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::exists(frames / "frame-000003.png"));
  // A file where the folder should be: the folder cannot be made.
  WriteBytes(fs::path(root.path()) / "file", "x");
  r = RunProgram({VNRT_RUN_PATH, "--turns", "3", "--frames", (fs::path(root.path()) / "file").string(), demo.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("vnrt-run: cannot create"), std::string::npos) << r.err;
  // A folder where the first frame's name is taken by a folder: that frame fails the run.
  const fs::path taken = fs::path(root.path()) / "taken";
  // A folder under the frame's name blocks the write whatever the user's rights, which a read-only
  // file would not do for root.
  fs::create_directories(taken / "frame-000001.png");
  r = RunProgram({VNRT_RUN_PATH, "--turns", "30", "--every", "1", "--frames", taken.string(), demo.string()});
  EXPECT_EQ(r.exit_code, 1);
  // With a frame asked for on every turn, a missing fifth one shows that the run did not carry on
  // after the first failed.
  EXPECT_FALSE(fs::exists(taken / "frame-000005.png"));
  EXPECT_NE(r.err.find("vnrt-run: cannot write"), std::string::npos) << r.err;
}
