#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/files.h"
#include "tests/test_util.h"

// A game whose script takes both branches of every test command family and marks each
// outcome as an unlock entry of bank 0; the unlocks reach data\Flag.odn at exit.
namespace {
// Entry e of bank 0 in data\Flag.odn, keyed with the title's fourth byte + e / 8.
bool Unlocked(const std::vector<uint8_t>& flag_file, int e, uint8_t k3) {
  uint8_t b = uint8_t(flag_file[65536 + size_t(e / 8) * 3] ^ uint8_t(k3 + e / 8));
  return (b >> (e % 8)) & 1;
}

// "%TEST; # %SetOmake(0,T); %SkipScript(1); # %SetOmake(0,F);"
std::string Branch(const std::string& test, int if_true, int if_false) {
  return "%" + test + "; # %SetOmake(0," + std::to_string(if_true) + "); %SkipScript(1); # %SetOmake(0," +
         std::to_string(if_false) + ");\n";
}
}  // namespace

TEST(ScrFlowGame, EveryTestFamilyTakesBothBranches) {
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = Flow\nresolution = 640x480\n");
  std::string s = "%SetFlag(3); %SetCount(5,7); %SetLCount(2,4); %SetOmake(1,9);\n";
  struct Expect {
    int entry;
    bool set;
  };
  std::vector<Expect> expect;
  int next = 1;
  auto both = [&](const std::string& holds, const std::string& fails) {
    s += Branch(holds, next, next + 1);
    expect.push_back({next, true});
    expect.push_back({next + 1, false});
    next += 2;
    s += Branch(fails, next, next + 1);
    expect.push_back({next, false});
    expect.push_back({next + 1, true});
    next += 2;
  };
  both("GetFlag(3)", "GetFlag(3,4)");
  both("CheckFlag(4,3)", "CheckFlag(4)");
  both("GetOmake(1,9)", "GetOmake(1,9,10)");
  both("GetCount(5,7)", "GetCount(5,8)");
  both("CheckCount(5,7)", "CheckCount(5,6)");
  both("ComCount(5,6)", "ComCount(6,5)");
  both("CheckLCount(2,4)", "CheckLCount(2,0)");
  both("GetMultiFlag(1,3,2,9,5,7)", "GetMultiFlag(1,3,2,9,5,8)");
  both("GetModeFlag()", "GetFlag(99)");
  s += "%Game_END(1);\n";
  WriteTextFile(src / "scripts/system/0000.txt", s);
  WriteTextFile(src / "scripts/story/0000.txt", "");
  PackFixture(src.path(), out.path());
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "500", out.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("vnrt-run: game ended after"), std::string::npos) << r.out;
  std::vector<uint8_t> flags;
  {
    ScopedWorkingFolder cwd(out.path());
    ASSERT_TRUE(ReadWholeFile("data/Flag.odn", &flags));
  }
  ASSERT_EQ(flags.size(), 65920u);
  for (const Expect& e : expect) EXPECT_EQ(Unlocked(flags, e.entry, 'w'), e.set) << "entry " << e.entry;
}
