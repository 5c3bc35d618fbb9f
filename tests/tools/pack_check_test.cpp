// The packer's checks of its sources, and its output written whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/test_util.h"

namespace fs = std::filesystem;

namespace {
// The baseline of these tests. It must pack without a message, so that whatever a case reports
// comes from the one file that the case replaces or adds.
void WriteCleanSource(const std::string& src) {
  fs::create_directories(src + "/scripts/system");
  fs::create_directories(src + "/scripts/story");
  WriteTextFile(src + "/system.txt", "title = t\nresolution = 640x480\n");
  WriteTextFile(src + "/settings.txt", "# comment\ntext_speed = 2\n");
  WriteTextFile(src + "/scripts/system/0000.txt", "Start.\n%SetFlag(0);\n%LoadAdvScript(0);\n");
  // Deliberately holds forms that are easy to reject by mistake: two statements on one line with
  // no space between, Japanese text in quotes, a `1-5` argument and an empty last argument.
  WriteTextFile(src + "/scripts/story/0000.txt",
                "%SetTitle(\"話\");\n%SetMessage(255,255,255,\"「a」\");%CP_Start();\n%SetCount(1-5,);%Game_END();\n");
}

// The search goes on one character after each hit, so overlapping hits count too.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Maps each file's path relative to `dir` to its bytes. The map sorts by path, so two snapshots
// compare equal whatever order the folder was walked in; folders without files leave no trace.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      files[fs::relative(e.path(), dir).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  return files;
}
}  // namespace

TEST(PackCheck, ACleanSourceGivesNoMessage) {
  TempDir src, out;
  WriteCleanSource(src.path());
  // The output folder does not exist yet; the packer has to create it.
  const ProgramResult r = RunProgram({VNRT_PACK_PATH, src.path(), out / "game"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
}

TEST(PackCheck, EachMistakeGivesItsMessageOnceWithItsFileAndLine) {
  struct Case {
    const char* file;
    const char* text;
    const char* message;  // a whole line on stderr
    bool error;
  };
  const Case cases[] = {
      {"scripts/story/0000.txt", "x\n%SetBackGrond(0,1);%SetBackGrond(0,1);",
       "warning: scripts/story/0000.txt:2: \"SetBackGrond\" is no command (the statement does nothing)", false},
      {"scripts/story/0000.txt", "\n\n%EraseMessage;", "error: scripts/story/0000.txt:3: statement \"%EraseMessage\" has no '('",
       true},
      {"scripts/system/0000.txt", "%SetFlag(1;", "error: scripts/system/0000.txt:1: %SetFlag has no ')'", true},
      {"scripts/story/0000.txt", "%SetFlag(1)\n%SetFlag(2);",
       "error: scripts/story/0000.txt:1: %SetFlag has no ';' before the next statement", true},
      {"scripts/story/0000.txt", "\n%SetFlag(1)", "error: scripts/story/0000.txt:2: %SetFlag has no ';'", true},
      {"scripts/story/0000.txt", "%SetTitle(\"abc);\n);",
       "error: scripts/story/0000.txt:1: %SetTitle: a quote is not closed on its line", true},
      {"scripts/story/0000.txt", "%SetMessage(255,255,255,\"a\"x);",
       "error: scripts/story/0000.txt:1: %SetMessage: 'x' right after a closing quote is passed over", true},
      {"scripts/story/0000.txt", "\n%SetFlag(x1);", "error: scripts/story/0000.txt:2: %SetFlag: \"x1\" is not a number",
       true},
      {"scripts/story/0000.txt", "%SetFlag(1) 2;", "error: scripts/story/0000.txt:1: %SetFlag: text after ')'", true},
      {"system.txt", "title = t\nresolution = 640x480\ncolour = 3\n", "error: system.txt:3: unknown key \"colour\"", true},
      {"system.txt", "title = t\n", "warning: system.txt: no resolution: the game takes 1024x768", false},
      {"settings.txt", "text_speed = 2\nmusic = 5\n", "error: settings.txt:2: unknown key \"music\"", true},
      {"settings.txt", "text_speed = fast\n", "error: settings.txt:1: text_speed = \"fast\" is not a number", true},
      {"scripts/story/0000.txt", "%SetTitle(\"a\");\n%SetMessage(255,255,255,\"ab😀\");",
       "error: scripts/story/0000.txt:2:28: \"😀\" has no Shift-JIS form", true},
      {"scripts/story/0000.txt", "\n%SetBackGround(5,1);",
       "warning: scripts/story/0000.txt:2: %SetBackGround names entry 5, but pictures/data00 has no source for it", false},
      {"scripts/story/0000.txt", "%SetBGM(2);",
       "warning: scripts/story/0000.txt:1: %SetBGM names entry 2, but sounds/ogg/data05.odn has no source for it", false},
      {"scripts/story/0000.txt", "%SetSE(3,0);\n%SetSE(3,0);",
       "warning: scripts/story/0000.txt:1: %SetSE names entry 3, but sounds/ogg/data04.odn has no source for it", false},
      {"definitions/0001.txt", "menu\n%SetMenu(1,\n2);\n$\n%SetMenu(3);\n",
       "warning: definitions/0001.txt:4: a '$' ends the block; the statements after it are not read", false},
      {"definitions/0001.txt", "a 50% cut\n%SetMenu(1);$", "warning: definitions/0001.txt:1: a '%' in the commentary starts a statement",
       false},
      {"definitions/0001.txt", "%SetReturn(1,2,3,4,5,6,199);\n%SetFontShadow(1,2,3,4,5,6,7,8,\n200);$",
       "warning: definitions/0001.txt:2: SetFontShadow at index 200: the option screen does not click buttons from 200 "
       "on",
       false},
      {"scripts/story/0000.txt", "%SetWindowEx(1503,0,0);",
       "warning: scripts/story/0000.txt:1: %SetWindowEx names entry 1, but pictures/data05 has no source for it", false},
  };
  for (const Case& c : cases) {
    TempDir src, out;
    WriteCleanSource(src.path());
    // Replaces the whole baseline file of that name, so the line numbers in the message count from
    // the case's own text.
    WriteTextFile(src / c.file, c.text);
    const ProgramResult r = RunProgram({VNRT_PACK_PATH, src.path(), out / "game"});
    // The newline at the end makes this match a complete line; a message with more text after it
    // would not count.
    const std::string line = std::string("vnrt-pack: ") + c.message + "\n";
    // Only this line is counted. Other messages may stand beside it, and the full stderr is
    // printed on failure.
    EXPECT_EQ(Count(r.err, line), 1u) << c.text << "\n" << r.err;
    // Warnings alone leave the exit code at 0; one error makes it 1.
    EXPECT_EQ(r.exit_code, c.error ? 1 : 0) << c.text << "\n" << r.err;
    // With an error not even the output folder may appear, while a pack with mere warnings is
    // delivered.
    EXPECT_EQ(fs::exists(out / "game"), !c.error) << c.text;
  }
}

TEST(PackCheck, AFailingPackLeavesTheOldOutputAsItWas) {
  TempDir src, out;
  WriteCleanSource(src.path());
  const std::string game = out / "game";
  // This pack must succeed, as its result is the old output that the failing one is measured
  // against.
  ASSERT_EQ(RunProgram({VNRT_PACK_PATH, src.path(), game}).exit_code, 0);
  const auto before = Snapshot(game);
  // Two empty snapshots would be equal and prove nothing.
  ASSERT_FALSE(before.empty());
  // The emoji has no Shift-JIS form, which is an error, so the second pack fails after a good one
  // has been delivered.
  WriteTextFile(src / "scripts/story/0000.txt", "%SetMessage(\"😀\");");
  EXPECT_EQ(RunProgram({VNRT_PACK_PATH, src.path(), game}).exit_code, 1);
  EXPECT_EQ(Snapshot(game), before);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1);
}

// The new game replaces the old folder as a whole and is not merged into it: files that this pack
// does not produce must be gone.
TEST(PackCheck, AnEarlierGameDoesNotSurviveAPack) {
  TempDir src, out;
  WriteCleanSource(src.path());
  const std::string game = out / "game";
  fs::create_directories(game + "/snd");
  WriteTextFile(game + "/Data00.odn", "old");
  WriteTextFile(game + "/snd/data00.odn", "old");
  ASSERT_EQ(RunProgram({VNRT_PACK_PATH, src.path(), game}).exit_code, 0);
  EXPECT_FALSE(fs::exists(game + "/Data00.odn"));
  EXPECT_FALSE(fs::exists(game + "/snd"));
  // Shows that the new game was really written, so the old files are not missing merely because
  // the folder was emptied.
  EXPECT_TRUE(fs::exists(game + "/data03.odn"));
  // The game is the sole entry in its parent folder, so no working or backup folder stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1);
}

TEST(PackCheck, AMissingSourceFolderCreatesNothing) {
  TempDir out;
  const ProgramResult r = RunProgram({VNRT_PACK_PATH, out / "no-such-source", out / "game"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("no-such-source: no such source folder"), std::string::npos) << r.err;
  // The check covers the parent of the output too: nothing at all may be made before the source
  // folder is known to exist.
  EXPECT_TRUE(fs::is_empty(out.path()));
}
