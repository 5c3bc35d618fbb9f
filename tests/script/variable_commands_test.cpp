/*
 * Calls the script variable commands directly and checks the shared tables they change: flags,
 * byte counters, 32-bit counters and omake banks. The fixture resets the engine before a test
 * runs, but within one test the tables carry over, so later calls build on the values earlier ones
 * left and their order matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "core/settings.h"
#include "platform/random.h"
#include "script/variable_commands.h"
#include "script/variables.h"
#include "tests/engine_reset.h"

namespace {
// Entries left out stay 0, which the flag tests take as the end of a list. At most ten values fit,
// as the constructor does not check the count. The converted pointer is valid only while the
// object lives, for a temporary until the end of the full expression.
struct Args {
  int32_t a[10] = {};
  Args(std::initializer_list<int32_t> v) {
    int i = 0;
    for (int32_t x : v) a[i++] = x;
  }
  operator const int32_t*() const { return a; }
};

struct VarCommands : testing::Test {
  void SetUp() override { ResetEngineForTest(); }
};
}  // namespace

TEST_F(VarCommands, CounterArithmetic) {
  AddCount(Args{5, 200});
  AddCount(Args{5, 200});
  EXPECT_EQ(CountTable[5], 255);
  SumCount(Args{5, 300});
  EXPECT_EQ(CountTable[5], 0);
  SetCount(Args{6, 0x1ff});
  EXPECT_EQ(CountTable[6], 0xff);
  AddCount(Args{7, -3});  // a negative sum is kept modulo 256
  EXPECT_EQ(CountTable[7], 253);

  CountTable[1] = 3, CountTable[2] = 10;
  SubCount(Args{0, 1, 2, 1});
  EXPECT_EQ(CountTable[0], 0);
  LCountTable[1] = 3, LCountTable[2] = 10;
  SubLCount(Args{0, 1, 2, 1});
  EXPECT_EQ(LCountTable[0], -7);

  // The result is x as a percentage of y, kept in a byte: 200 of 50 is 400, and 400 - 256 = 144. A
  // nonzero x below one percent still gives 1, and so does 9 over a zero y.
  struct Avg {
    uint8_t x, y, want;
  } avgs[] = {{1, 200, 1}, {0, 200, 0}, {200, 50, 144}, {9, 0, 1}};
  for (const Avg& c : avgs) {
    CountTable[1] = c.x, CountTable[2] = c.y;
    GetAverage(Args{0, 1, 2});
    EXPECT_EQ(CountTable[0], c.want) << int(c.x) << "/" << int(c.y);
  }
}

TEST_F(VarCommands, DivisionByZeroAndWrapGiveDefinedValues) {
  LCountTable[1] = 7;
  SubLCount(Args{0, 1, 2, 3});
  EXPECT_EQ(LCountTable[0], 0);
  CountTable[1] = 7;
  SubCount(Args{0, 1, 2, 9});
  EXPECT_EQ(CountTable[0], 0);
  SubCountPlus(Args{0, 1, 3, 3});
  EXPECT_EQ(LCountTable[0], 0);
  LCountTable[1] = INT32_MAX;
  LCountTable[2] = 2;
  // Operation 2 multiplies: INT32_MAX * 2 keeps the low 32 bits, 0xfffffffe, which reads as -2.
  SubLCount(Args{0, 1, 2, 2});
  EXPECT_EQ(LCountTable[0], -2);
  LCountTable[3] = INT32_MIN;
  LCountTable[4] = -1;
  SubLCount(Args{0, 3, 4, 3});  // INT32_MIN / -1 wraps
  EXPECT_EQ(LCountTable[0], INT32_MIN);
  AddLCount(Args{1, 1});
  EXPECT_EQ(LCountTable[1], INT32_MIN);
}

TEST_F(VarCommands, IndicesOutsideTheTablesDoNothing) {
  SetFlag(Args{100});
  SetFlag(Args{-1});
  SetCount(Args{100, 5});
  SetLCount(Args{10, 5});
  SetOmake(Args{3, 0});
  SetOmake(Args{0, 1024});
  // Summing whole tables also catches a rejected index that lands in a neighbouring entry, such as
  // entry 1024 of bank 0 spilling into bank 1.
  int32_t sum = 0;
  for (uint8_t f : FlagTable) sum += f;
  for (uint8_t c : CountTable) sum += c;
  for (int32_t l : LCountTable) sum += l;
  for (auto& bank : OmakeTable)
    for (uint8_t o : bank) sum += o;
  EXPECT_EQ(sum, 0);
  EXPECT_TRUE(TestGetMultiFlag(Args{0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(TestGetMultiFlag(Args{1, 500}));
}

TEST_F(VarCommands, RandomRangesFollowTheFloatRule) {
  SeedRandom(7);
  for (int draw = 0; draw < 200; ++draw) {
    RandCount(Args{3, 10, 5});
    EXPECT_GE(CountTable[3], 10);
    EXPECT_LE(CountTable[3], 15);
  }
  // 15 only when the draw is 32767; a draw of 32766 gives 14.
  EXPECT_EQ(int(float(double(32766) * 5 / 32767.0 + 10)), 14);
  bool saw_wrap = false;
  SeedRandom(1);
  for (int draw = 0; draw < 400; ++draw) {
    // The range 250 to 270 is cut to a byte even though the target is a 32-bit counter, so 256 to
    // 270 come out as 0 to 14.
    RandLCount(Args{0, 250, 20});
    EXPECT_TRUE((LCountTable[0] >= 250 && LCountTable[0] <= 255) || (LCountTable[0] >= 0 && LCountTable[0] <= 14));
    saw_wrap |= LCountTable[0] <= 14;
  }
  EXPECT_TRUE(saw_wrap);
}

TEST_F(VarCommands, ListTests) {
  FlagTable[3] = 1;
  FlagTable[5] = 2;  // not exactly 1
  // GetFlag needs every listed flag to be exactly 1, so an empty list holds; CheckFlag needs just
  // one, so an empty list fails.
  struct Case {
    const char* name;
    bool (*test)(const int32_t*);
    Args args;
    bool want;
  } cases[] = {
      {"GetFlag(3, 0, 7) tests flag 3 only", TestGetFlag, {3, 0, 7}, true},
      {"GetFlag(3, 7)", TestGetFlag, {3, 7}, false},
      {"GetFlag(0) holds", TestGetFlag, {0}, true},
      {"GetFlag(5): 2 is not set", TestGetFlag, {5}, false},
      {"CheckFlag(0) fails", TestCheckFlag, {0}, false},
      {"CheckFlag(7, 3)", TestCheckFlag, {7, 3}, true},
      {"GetFlag with ten entries stops after a9", TestGetFlag, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.test(c.args), c.want) << c.name;

  OmakeTable[1][0] = 1;
  OmakeTable[1][5] = 1;
  EXPECT_TRUE(TestGetOmake(Args{1, 0}));
  EXPECT_FALSE(TestGetOmake(Args{1, 5, 6}));
  OmakeTable[1][6] = 1;
  EXPECT_TRUE(TestGetOmake(Args{1, 5, 6}));
  EXPECT_TRUE(TestGetOmake(Args{2, -1}));
  // The range 10 to 9 is empty and counts nothing. The next call counts entries 0, 5 and 6 of bank
  // 1, set above.
  GetLOmakePlus(Args{0, 2, 10, 9});
  EXPECT_EQ(LCountTable[2], 0);
  GetOmakePlus(Args{1, 4, 0, 1023});
  EXPECT_EQ(CountTable[4], 3);
}
