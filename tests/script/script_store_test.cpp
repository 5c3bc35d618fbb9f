#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/format_keys.h"
#include "core/game_state.h"
#include "platform/system.h"
#include "script/executor.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/statement_tokenizer.h"
#include "script/text_archive.h"
#include "tests/engine_reset.h"
#include "tests/test_util.h"
#include "tools/pack/pack.h"

namespace {
// Masks by hand: byte i XOR (K - i) mod 256.
std::string MaskByHand(std::string s) {
  for (size_t i = 0; i < s.size(); ++i) s[i] = char(uint8_t(s[i]) ^ uint8_t((kTextArchiveMask - i) & 0xff));
  return s;
}

void WriteBinary(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Two scripts: entry 0 "%Foo(1);" and entry 1 "%Bar(2);".
const std::string kTwoScripts =
    "0000000000000000"
    "0000000100000008"
    "00000000ffffffff"
    "%Foo(1);%Bar(2);";


void Install(const std::string& system, const std::string& adv = "00000000ffffffff") {
  InstallScriptSets(system.data(), system.size(), adv.data(), adv.size());
}

// The name of the statement the executor reads next.
std::string NextName() {
  ScriptArgs args;
  const char* p = ScriptCursor;
  if (!ReadScriptArgs(&p, ActiveSetEnd, &args)) return "(end)";
  return std::string(args.name, size_t(args.name_length));
}

size_t CursorOffset() { return size_t(ScriptCursor - ActiveSetBase); }

class ScrStore : public ::testing::Test {
 protected:
  void SetUp() override { ResetEngineForTest(); }
  void TearDown() override {
    ReleaseScriptSets();
    ResetEngineForTest();
  }
};
}  // namespace

TEST(ScrArchive, MaskCountsDownFromTheConstantAndWrapsEvery256Bytes) {
  std::vector<uint8_t> zeros(600, 0);
  UnmaskTextArchive(zeros.data(), zeros.size());
  EXPECT_EQ(zeros[0], kTextArchiveMask);
  EXPECT_EQ(zeros[1], uint8_t(kTextArchiveMask - 1));
  EXPECT_EQ(zeros[2], uint8_t(kTextArchiveMask - 2));
  EXPECT_EQ(zeros[255], uint8_t(kTextArchiveMask + 1));
  EXPECT_EQ(zeros[256], kTextArchiveMask);
  for (size_t i = 0; i < zeros.size(); ++i) ASSERT_EQ(zeros[i], TextArchiveMaskAt(i)) << i;
  // Unmasking twice restores the bytes, also for a length that is no multiple of 256.
  std::string text = "%SetMessage(\"日本語\");" + std::string(300, 'x');
  std::string copy = text;
  UnmaskTextArchive(reinterpret_cast<uint8_t*>(copy.data()), copy.size());
  EXPECT_EQ(copy, MaskByHand(text));
  UnmaskTextArchive(reinterpret_cast<uint8_t*>(copy.data()), copy.size());
  EXPECT_EQ(copy, text);
}

TEST(ScrArchive, DirectoryDigitsAreLowercaseHexOnly) {
  uint32_t v = 0;
  EXPECT_TRUE(ReadDirectoryOffset("000000000000001a", &v));
  EXPECT_EQ(v, 26u);
  EXPECT_FALSE(ReadDirectoryOffset("000000000000001A", &v));
  EXPECT_FALSE(ReadDirectoryOffset("0000000000000 1a", &v));
  EXPECT_TRUE(IsDirectoryEnd("xxxxxxxxffffffff"));
  EXPECT_FALSE(IsDirectoryEnd("xxxxxxxxFFFFFFFF"));
}

TEST(ScrArchive, PackerWritesTheHandMadeBytes) {
  EXPECT_EQ(BuildTextArchive({"%Foo(1);", "%Bar(2);"}),
            MaskByHand("0000000000000000" "0000000100000008" "00000000ffffffff" "%Foo(1);%Bar(2);"));
  EXPECT_EQ(BuildTextArchive({}), MaskByHand("00000000ffffffff"));
}

TEST_F(ScrStore, LoadsAndUnmasksBothArchives) {
  TempDir game;
  WriteBinary(game / "data02.odn", MaskByHand(kTwoScripts));
  // Names are matched without regard to case.
  WriteBinary(game / "DATA03.ODN", MaskByHand(UnmaskedTextArchive({"%Story(7);"})));
  ScopedWorkingFolder in(game.path());
  ASSERT_TRUE(LoadScriptSets());
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
  ASSERT_EQ(SystemScriptSet.Size, kTwoScripts.size());
  EXPECT_EQ(std::string(SystemScriptSet.Bytes, SystemScriptSet.Size), kTwoScripts);
  EXPECT_EQ(SystemScriptSet.EntryCount, 2);
  EXPECT_EQ(ActiveSetBase, SystemScriptSet.Bytes);
  EXPECT_EQ(ScriptCursor, SystemScriptSet.Bytes);
  EXPECT_EQ(IsAdvScriptSet(), 0);
  // The first statement read at start-up is the first of script 0.
  EXPECT_EQ(NextName(), "Foo");
  SelectScriptSet(1);
  EXPECT_EQ(IsAdvScriptSet(), 1);
  EXPECT_EQ(NextName(), "Story");
  ReleaseScriptSets();
  EXPECT_EQ(ActiveSetBase, nullptr);
  EXPECT_EQ(ScriptCursor, nullptr);
}

TEST_F(ScrStore, MissingArchivesGiveTheMissingFileError) {
  TempDir game;
  {
    ScopedWorkingFolder in(game.path());
    EXPECT_FALSE(LoadScriptSets());
  }
  EXPECT_EQ(AtomicLoad(QuitRequested), 1);
  auto boxes = TakeRecordedMessageBoxes();
  // Both archives are tried.
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& b : boxes) {
    EXPECT_EQ(b.caption, "ファイルが存在しません。");
    EXPECT_EQ(b.text, "エラーコード[0x08579502]");
  }
  AtomicStore(QuitRequested, int32_t(0));
  WriteBinary(game / "data02.odn", MaskByHand(kTwoScripts));
  {
    ScopedWorkingFolder in(game.path());
    EXPECT_FALSE(LoadScriptSets());
  }
  EXPECT_EQ(TakeRecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(SystemScriptSet.Bytes, nullptr);
  // An empty archive is an empty set.
  WriteBinary(game / "data03.odn", "");
  {
    ScopedWorkingFolder in(game.path());
    ASSERT_TRUE(LoadScriptSets());
  }
  EXPECT_EQ(AdvScriptSet.Size, 0u);
  SelectScriptSet(1);
  EXPECT_EQ(NextName(), "(end)");
  JumpToScript(0);
  EXPECT_EQ(ScriptCursor, ActiveSetBase);
}

TEST_F(ScrStore, AnArchiveListedWithASizeButUnreadableGivesTheOtherCode) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir game;
  WriteBinary(game / "data02.odn", MaskByHand(kTwoScripts));
  WriteBinary(game / "data03.odn", MaskByHand(kTwoScripts));
  ::chmod((game / "data03.odn").c_str(), 0);
  {
    ScopedWorkingFolder in(game.path());
    EXPECT_FALSE(LoadScriptSets());
  }
  auto boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "エラーコード[0x18579502]");
}

TEST_F(ScrStore, JumpToScript) {
  Install(UnmaskedTextArchive({"%A0();", "%B0();%B1();", "", "%D0();"}));
  JumpToScript(1);
  EXPECT_EQ(NextName(), "B0");
  JumpToScript(3);
  EXPECT_EQ(NextName(), "D0");
  // An empty entry starts where the next one does.
  JumpToScript(2);
  EXPECT_EQ(NextName(), "D0");
  // Numbers not in the directory change nothing.
  JumpToScript(0);
  const char* before = ScriptCursor;
  for (int n : {4, 5, -1, 1000000}) {
    JumpToScript(n);
    EXPECT_EQ(ScriptCursor, before) << n;
  }
  // Record 1 is the terminator: entry 0 starts at the body plus its offset.
  Install("0000000000000003" "00000000ffffffff" "xyz%First();");
  JumpToScript(0);
  EXPECT_EQ(CursorOffset(), 32u + 3);
  EXPECT_EQ(NextName(), "First");
  // An offset past the end or with bad digits is not in the directory.
  Install("00000000000000ff" "000000000000001A" "00000000ffffffff" "%X();");
  const char* start = ScriptCursor;
  JumpToScript(0);
  JumpToScript(1);
  EXPECT_EQ(ScriptCursor, start);
  // No terminator at all: no script.
  Install("0000000000000000%Y();");
  JumpToScript(0);
  EXPECT_EQ(ScriptCursor, ActiveSetBase);
}

TEST_F(ScrStore, SkipStatementsAndSkipPastChar) {
  Install(UnmaskedTextArchive({"%S1();%S2();%S3();%S4();%S5();%S6();%S7();", "%T1();"}));
  JumpToScript(0);
  const char* start = ScriptCursor;
  SkipStatements(0);
  SkipStatements(-3);
  EXPECT_EQ(ScriptCursor, start);
  // With the cursor on a '%', one skip moves just past it.
  ASSERT_EQ(*ScriptCursor, '%');
  SkipStatements(1);
  EXPECT_EQ(ScriptCursor, start + 1);
  // After the jump and five skips the next statement is the sixth.
  JumpToScript(0);
  SkipStatements(5);
  EXPECT_EQ(NextName(), "S6");
  // A skip runs on into the next script, and stops at the end of the set.
  SkipStatements(2);
  EXPECT_EQ(NextName(), "T1");
  SkipStatements(5);
  EXPECT_EQ(ScriptCursor, ActiveSetEnd);
  SkipStatements(1);
  EXPECT_EQ(ScriptCursor, ActiveSetEnd);

  Install(UnmaskedTextArchive({"%GetFlag(1);#%A();#%B();#"}));
  JumpToScript(0);
  SkipPastChar('#', 1);
  EXPECT_EQ(NextName(), "A");
  JumpToScript(0);
  SkipPastChar('#', 2);
  EXPECT_EQ(NextName(), "B");
  SkipPastChar('#', 0);
  SkipPastChar('#', -1);
  EXPECT_EQ(NextName(), "B");
  // The one under the cursor counts.
  JumpToScript(0);
  SkipPastChar('%', 1);
  EXPECT_EQ(*ScriptCursor, 'G');
  SkipPastChar('#', 4);
  EXPECT_EQ(ScriptCursor, ActiveSetEnd);
  SetScriptCursor(ActiveSetBase + 16);
  EXPECT_EQ(CursorOffset(), 16u);
  // A position outside the active set is ignored.
  static const char elsewhere[] = "%Z();";
  SetScriptCursor(elsewhere);
  EXPECT_EQ(CursorOffset(), 16u);
}

TEST_F(ScrStore, SeekCheckpoint) {
  Install(UnmaskedTextArchive({"%CP_Start(2);%CP_Start(13);%A(3);%CP_Start(3);%After();%CP_Start(\"4\");%After4();"}));
  JumpToScript(0);
  StatementCount = 7;
  EXPECT_EQ(SeekCheckpoint(3), 1);
  EXPECT_EQ(*ScriptCursor, ';');
  EXPECT_EQ(NextName(), "After");
  EXPECT_EQ(StatementCount, 7);
  // Digits inside quotes count.
  SeekCheckpoint(4);
  EXPECT_EQ(NextName(), "After4");
  // No match: the cursor rests at the end of the set.
  JumpToScript(0);
  SeekCheckpoint(99);
  EXPECT_EQ(ScriptCursor, ActiveSetEnd);
  // A statement under the cursor counts.
  JumpToScript(0);
  SeekCheckpoint(2);
  EXPECT_EQ(NextName(), "CP_Start");
  EXPECT_EQ(CursorOffset(), 32u + 12);
}

TEST_F(ScrStore, RewindToAddLoadPos) {
  Install(UnmaskedTextArchive({"%Z();%SetAddLoadPos();%A();%B();%C();%AddMessage(\"x\");%D();"}));
  JumpToScript(0);
  SkipStatements(6);  // past the '%' of AddMessage
  const char* semicolon = std::strchr(ScriptCursor, ';');
  SetScriptCursor(semicolon);
  StatementCount = 10;
  RewindToAddLoadPos();
  // The call, three statements and the mark: five less.
  EXPECT_EQ(StatementCount, 5);
  EXPECT_EQ(*ScriptCursor, '%');
  EXPECT_EQ(NextName(), "SetAddLoadPos");
  // Without a mark the rewind stops at the first byte of the set.
  Install(UnmaskedTextArchive({"%A();%B();"}));
  JumpToScript(0);
  SkipStatements(2);
  StatementCount = 2;
  RewindToAddLoadPos();
  EXPECT_EQ(StatementCount, 0);
  EXPECT_EQ(ScriptCursor, ActiveSetBase);
}

TEST_F(ScrStore, ReturnFromCallScript) {
  Install(UnmaskedTextArchive({"%A();%B();"}));
  CallFrame.SavedCursor = ActiveSetBase + 20;
  ReturnFromCallScript();
  EXPECT_EQ(CursorOffset(), 20u);
  EXPECT_EQ(CallFrame.SavedCursor, nullptr);
  // Nothing saved: the cursor stays.
  ReturnFromCallScript();
  EXPECT_EQ(CursorOffset(), 20u);
}

TEST_F(ScrStore, NoScanLeavesTheSetOnAnyBytes) {
  const char alphabet[] = "%%((;;\"\"#,-0123456789 aSetAddLoadPosCP_Start\x82\xa0";
  TestRandom next(99);
  for (int round = 0; round < 300; ++round) {
    std::string body;
    const int length = int(next() % 400);
    for (int i = 0; i < length; ++i) body += alphabet[next() % (sizeof alphabet - 1)];
    Install(UnmaskedTextArchive({body.substr(0, body.size() / 2), body.substr(body.size() / 2)}));
    auto inside = [] { return ScriptCursor >= ActiveSetBase && ScriptCursor <= ActiveSetEnd; };
    JumpToScript(int(next() % 3));
    for (int i = 0; i < 200 && ScriptCursor < ActiveSetEnd; ++i) {
      ExecuteScriptCommand();
      ASSERT_TRUE(inside());
    }
    EXPECT_EQ(ExecuteScriptCommand(), 0);
    RewindToAddLoadPos();
    ASSERT_TRUE(inside());
    SeekCheckpoint(int(next() % 10));
    ASSERT_TRUE(inside());
    SetScriptCursor(ActiveSetBase + next() % (ActiveSetEnd - ActiveSetBase + 1));
    RewindToAddLoadPos();
    ASSERT_TRUE(inside());
    SkipPastChar('#', int(next() % 5));
    ASSERT_TRUE(inside());
    SkipStatements(int(next() % 5));
    ASSERT_TRUE(inside());
  }
}
