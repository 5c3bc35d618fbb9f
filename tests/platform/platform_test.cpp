/*
 * Checks the platform layer through its effects: virtual time, the random sequence, file lookup
 * and atomic writes, CP932 text, and the recorders and locks that stand in front of the desktop.
 * The file tests build a temporary folder and make it the working folder, because game paths are
 * resolved against that folder. Much of the state is shared by the process, such as the clock, the
 * lock folder and the recorded boxes, so tests set it before use and empty a recorder before
 * counting its entries.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/system.h"
#include "platform/text.h"
#include "tests/test_util.h"

TEST(Clock, VirtualClockStartsAtBaseAndMainThreadSleepsAdvanceIt) {
  // The thread is marked first so that its SleepMs counts as a main-thread sleep, which moves
  // virtual time by exactly the 33 ms asked for.
  MarkMainThread();
  UseVirtualClock(true);
  EXPECT_EQ(NowMs(), kClockBaseMs);
  SleepMs(33);
  EXPECT_EQ(NowMs(), kClockBaseMs + 33);
  AdvanceVirtualClock(7);
  EXPECT_EQ(NowMs(), kClockBaseMs + 40);
  UseVirtualClock(false);
  EXPECT_GE(NowMs(), kClockBaseMs);
}

TEST(Clock, SignedDifferencesSurviveTheWrap) {
  uint32_t then = 0xfffffff0u, now = 0x10u;
  // Unsigned subtraction wraps modulo 2^32: 0x10 - 0xfffffff0 = 0x20, which is 32. Comparing the
  // two values directly would put now before then.
  EXPECT_EQ(int32_t(now - then), 32);
}

TEST(Random, MatchesTheClassicGenerator) {
  SeedRandom(1);
  // The first values of the C runtime's rand() after srand(1).
  EXPECT_EQ(Random15(), 41);
  EXPECT_EQ(Random15(), 18467);
  EXPECT_EQ(Random15(), 6334);
  // The same seed restarts the sequence from its first value.
  SeedRandom(1);
  EXPECT_EQ(Random15(), 41);
  for (int i = 0; i < 1000; ++i) {
    int v = Random15();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
}

TEST(Files, LookupIgnoresCaseAndTakesBackslashes) {
  TempDir dir;
  WriteTextFile(dir / "Data/SubDir/Data00.ODN", "x");
  ScopedWorkingFolder cwd(dir.path());
  EXPECT_TRUE(FileExists("data\\subdir\\data00.odn"));
  EXPECT_TRUE(FileExists("DATA/SUBDIR/DATA00.odn"));
  EXPECT_FALSE(FileExists("data\\subdir"));
  EXPECT_TRUE(DirectoryExists("data\\SUBDIR"));
  EXPECT_EQ(FileSize("data\\subdir\\data00.odn"), 1);
  EXPECT_EQ(FindPath("data\\missing\\x"), "");
  // A new file keeps its spelling in the matched folder.
  EXPECT_EQ(PathForWriting("DATA\\new.odn"), "Data/new.odn");
}

TEST(Files, PathsStayInsideTheGameFolder) {
  TempDir root;
  // This file really exists one level above the working folder, so an empty result for it means
  // the path was refused, not that nothing was there.
  WriteTextFile(root / "outside.txt", "secret");
  WriteTextFile(root / "game/System.ini", "x");
  WriteTextFile(root / "game/data/Flag.odn", "f");
  ScopedWorkingFolder cwd(root / "game");
  struct Case {
    const char* path;
    const char* found;  // "" when refused or missing
  };
  // Going up is allowed as long as the path ends inside the folder: data\..\System.ini resolves to
  // System.ini. Results use forward slashes and the spelling on disk.
  const Case cases[] = {
      {"..\\outside.txt", ""},
      {"..\\..\\..\\etc\\passwd", ""},
      {"data\\..\\..\\outside.txt", ""},
      {"\\etc\\passwd", ""},
      {"/etc/passwd", ""},
      {"C:\\Windows\\win.ini", ""},
      {"data\\..\\System.ini", "System.ini"},
      {".\\DATA\\flag.odn", "data/Flag.odn"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindPath(c.path), c.found) << c.path;
    EXPECT_EQ(FileExists(c.path), *c.found != 0) << c.path;
  }
  EXPECT_EQ(PathForWriting("..\\new.odn"), "");
  EXPECT_FALSE(WriteFileAtomic("..\\outside.txt", "x", 1));
  EXPECT_EQ(OpenFile("..\\outside.txt", "rb"), nullptr);
  // The text is unchanged, so the refused write did not touch the file before failing.
  EXPECT_EQ(ReadTextFile(root / "outside.txt"), "secret");
}

TEST(Files, ShiftJisNameFallsBackToUtf8) {
  TempDir dir;
  WriteTextFile(dir / "音声.odn", "y");
  ScopedWorkingFolder cwd(dir.path());
  // The name is asked for in CP932 bytes while the disk holds it in UTF-8, so a byte comparison
  // alone would miss it.
  EXPECT_TRUE(FileExists(Sjis("音声.odn")));
}

TEST(Files, AtomicWriteReplacesWholeFileAndReportsFailure) {
  TempDir dir;
  ScopedWorkingFolder cwd(dir.path());
  ASSERT_TRUE(WriteFileAtomic("a.bin", "hello", 5));
  // The new content is shorter on purpose: overwriting in place without cutting the file would
  // leave "byelo".
  ASSERT_TRUE(WriteFileAtomic("A.BIN", "bye", 3));  // the existing file, another case
  EXPECT_EQ(ReadTextFile(dir / "a.bin"), "bye");
  EXPECT_FALSE(WriteFileAtomic("nofolder\\a.bin", "x", 1));
  // No temporary file is left behind.
  int count = 0;
  // A count of one also shows that A.BIN did not become a second file beside a.bin.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) count += e.is_regular_file();
  EXPECT_EQ(count, 1);
}

TEST(Files, AtomicWriteNeverFollowsALinkAtItsTemporaryName) {
  TempDir dir;
  WriteTextFile(dir / "victim.txt", "keep");
  ScopedWorkingFolder cwd(dir.path());
  // A link and a file planted at the temporary names the writer tries first.
  const std::string tmp = "a.bin.tmp" + std::to_string(::getpid());
  // Opening this name for writing in the ordinary way would follow the link and put "hello" into
  // victim.txt.
  std::filesystem::create_symlink(dir / "victim.txt", dir / tmp);
  WriteTextFile(dir / (tmp + ".1"), "planted");
  ASSERT_TRUE(WriteFileAtomic("a.bin", "hello", 5));
  EXPECT_EQ(ReadTextFile(dir / "victim.txt"), "keep");
  // Renaming the planted link into place would leave a.bin as a link, so its type is checked as
  // well as its content.
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "a.bin"));
  EXPECT_EQ(ReadTextFile(dir / "a.bin"), "hello");
  EXPECT_EQ(ReadTextFile(dir / (tmp + ".1")), "planted");
}

TEST(Text, Cp932RoundTripAndReplacement) {
  std::string sjis;
  ASSERT_TRUE(Utf8ToCp932("既に起動しています。", &sjis));
  // Ten characters of two bytes each.
  EXPECT_EQ(sjis.size(), 20u);
  EXPECT_EQ(Cp932ToUtf8(sjis), "既に起動しています。");
  // A lead byte without its trail byte, and an undefined pair.
  EXPECT_EQ(Cp932ToUtf8(std::string("a\x82", 2)), "a\xEF\xBF\xBD");
  // The undefined pair gives a single replacement character. Its second byte, 0x40, is consumed
  // with it and does not come out as '@'.
  EXPECT_EQ(Cp932ToUtf8(std::string("\x85\x40", 2)), "\xEF\xBF\xBD");
  size_t bad = 99;
  std::string out;
  EXPECT_FALSE(Utf8ToCp932("ab\xF0\x9F\x98\x80", &out, &bad));  // an emoji has no CP932 form
  // The position is a byte offset into the UTF-8 input: the two letters convert, and the emoji
  // starts at 2.
  EXPECT_EQ(bad, 2u);
}

TEST(System, MessageBoxRecorderKeepsCaptionAndText) {
  SetMessageBoxMode(MessageBoxMode::Record);
  // Empties the recorder so that boxes from earlier tests cannot upset the count below.
  TakeRecordedMessageBoxes();
  ShowMessageBox(Sjis("既に起動しています。"), Sjis("警告"));
  auto boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "警告");
  EXPECT_EQ(boxes[0].text, "既に起動しています。");
}

TEST(System, InstanceLockRefusesASecondHolder) {
  TempDir dir;
  SetInstanceLockFolder(dir.path());
  ASSERT_TRUE(AcquireInstanceLock("game"));
  auto child_can_lock = [](const char* title) {
    pid_t pid = fork();
    // The attempt runs in a separate process because the lock is meant to keep out a second
    // instance. _exit ends the child without running the test program's own exit handlers.
    if (pid == 0) _exit(AcquireInstanceLock(title) ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that crashed or was killed counts as one that could not take the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_FALSE(child_can_lock("game"));
  EXPECT_TRUE(child_can_lock("another game"));
  ReleaseInstanceLock();
  EXPECT_TRUE(child_can_lock("game"));
  SetInstanceLockFolder("");
}

TEST(System, CdRomOverrideAndShellRecorder) {
  // The override decides the answer whatever the path: 1 makes even the root folder count as a
  // CD-ROM, and 0 denies it.
  SetCdRomOverride(1);
  EXPECT_TRUE(IsFolderOnCdRom("/"));
  SetCdRomOverride(0);
  EXPECT_FALSE(IsFolderOnCdRom("/"));
  SetCdRomOverride(-1);
  EXPECT_FALSE(IsFolderOnCdRom("/tmp"));
  RecordShellOpens(true);
  EXPECT_TRUE(OpenWithDesktop("/media/disc/folder/"));
  auto opens = TakeRecordedShellOpens();
  RecordShellOpens(false);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0], "/media/disc/folder/");
}
