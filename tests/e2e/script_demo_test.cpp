/*
 * Runs the built runner and packer as child processes and judges them by exit code, output text
 * and archive sizes. The runner tests each work on their own temporary copy of the demo game, one
 * complete and one with an archive removed. The packer test keeps one source folder and adds files
 * between packs, so each later run also sees the earlier scripts.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_util.h"

namespace {
const std::string kDemo = std::string(VNRT_BINARY_DIR) + "/demo-game";
}  // namespace

TEST(ScrDemo, StartsWithItsScriptArchives) {
  for (const char* name : {"data02.odn", "data03.odn"})
    EXPECT_TRUE(std::filesystem::exists(kDemo + "/" + name)) << name;
  TempDir game;
  CopyDemoGame(game.path());
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "20", game.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
  // Reaching the limit shows the demo was still running after 20 turns, since an early end could
  // also exit with 0.
  EXPECT_NE(r.out.find("vnrt-run: turn limit 20 reached"), std::string::npos) << r.out;
}

TEST(ScrDemo, AMissingScriptArchiveEndsTheStart) {
  TempDir game;
  CopyDemoGame(game.path());
  std::filesystem::remove(game / "data03.odn");
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "5", game.path()});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("messagebox: ファイルが存在しません。: エラーコード[0x08579502]"), std::string::npos) << r.err;
}

TEST(ScrPack, ScriptFoldersBecomeTextArchives) {
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = t\n");
  std::filesystem::create_directories(src / "scripts/system");
  // 26 bytes once packed: 20 ASCII characters plus three Japanese ones at two bytes each in
  // Shift-JIS.
  WriteTextFile(src / "scripts/system/0000.txt", "start %SetTitle(\"始まり\");");
  // Number 0001 is left out on purpose, so the archive must keep an empty place for it.
  WriteTextFile(src / "scripts/system/0002.txt", "%A();");
  auto r = RunProgram({VNRT_PACK_PATH, src.path(), out.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Entry 1 is empty; the story folder is missing and gives an archive without scripts.
  EXPECT_EQ(std::filesystem::file_size(out / "data02.odn"), 4u * 16 + 26 + 5);
  EXPECT_EQ(std::filesystem::file_size(out / "data03.odn"), 16u);

  // Authoring rules: warnings, and an error for a character without a Shift-JIS form.
  WriteTextFile(src / "scripts/system/0001.txt", "%SetMessage(\"100%\");%GetFlag(1);#%X(\"#\");#");
  WriteTextFile(src / "scripts/system/notes.md", "not a script");
  r = RunProgram({VNRT_PACK_PATH, src.path(), out.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("0001.txt: statement 1: '%' inside a quoted text"), std::string::npos) << r.err;
  // The bare # between statements is not counted: SetMessage is 1, GetFlag 2 and X 3.
  EXPECT_NE(r.err.find("0001.txt: statement 3: '#' inside a quoted text"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("notes.md"), std::string::npos) << r.err;
  std::string many;
  for (int i = 0; i < 65280; ++i) many += "%A();";
  WriteTextFile(src / "scripts/system/0003.txt", many);
  r = RunProgram({VNRT_PACK_PATH, src.path(), out.path()});
  // Only the message is checked here, not the exit code.
  EXPECT_NE(r.err.find("0003.txt: 65280 statements"), std::string::npos) << r.err;
  std::filesystem::create_directories(src / "scripts/story");
  WriteTextFile(src / "scripts/story/0000.txt", "%SetMessage(\"😀\");");
  r = RunProgram({VNRT_PACK_PATH, src.path(), out.path()});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("story/0000.txt"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Shift-JIS"), std::string::npos) << r.err;
}
