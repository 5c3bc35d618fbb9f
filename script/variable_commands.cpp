/*
 * Carries out the script's variable commands on the flag, counter, long counter and unlock bank
 * tables. Each Cmd_ entry hands the statement's integers to the function of the same name, which
 * checks indices before it touches a table. Arithmetic commands read their operands before they
 * store, so the target may also be an operand. Test commands work out a bool first and then move
 * the script cursor through BranchOnTest. The Test functions leave the cursor and the tables
 * alone, so the view mode can call them while it scans ahead.
 */
#include "script/variable_commands.h"

#include "script/commands.h"

#include <algorithm>

#include "core/settings.h"
#include "platform/random.h"
#include "script/script_store.h"
#include "script/variables.h"

// Indices outside a table make a setter do nothing and a test read 0; arithmetic is done
// in 64 bits and wrapped to 32; a division by zero gives 0; a list stops after a9.

namespace {
bool FlagIndex(int32_t i) { return i >= 0 && i < kFlagCount; }
bool CountIndex(int32_t i) { return i >= 0 && i < kCountCount; }
bool LCountIndex(int32_t i) { return i >= 0 && i < kLCountCount; }
bool OmakeIndex(int32_t bank, int32_t i) { return bank >= 0 && bank < kOmakeBanks && i >= 0 && i < kOmakeEntries; }

int32_t Flag(int32_t i) { return FlagIndex(i) ? FlagTable[i] : 0; }
int32_t Count(int32_t i) { return CountIndex(i) ? CountTable[i] : 0; }
int32_t LCount(int32_t i) { return LCountIndex(i) ? LCountTable[i] : 0; }
int32_t Omake(int32_t bank, int32_t i) { return OmakeIndex(bank, i) ? OmakeTable[bank][i] : 0; }

// Counters are bytes and keep the low 8 bits: 300 is stored as 44. A command that wants a limit
// instead must apply it before calling this.
void SetCountByte(int32_t i, int64_t v) {
  if (CountIndex(i)) CountTable[i] = uint8_t(uint64_t(v) & 0xff);
}
// Keeps the low 32 bits, so 2147483647 + 1 becomes -2147483648.
void SetLCountValue(int32_t i, int64_t v) {
  if (LCountIndex(i)) LCountTable[i] = int32_t(uint32_t(uint64_t(v)));
}

// Any op other than 0-2 divides, rounding toward zero: -7 / 2 is -3. The operands are 32-bit table
// values, so even their product fits in 64 bits.
int64_t Apply(int64_t x, int64_t y, int32_t op) {
  switch (op) {
    case 0: return x + y;
    case 1: return x - y;
    case 2: return x * y;
    default: return y == 0 ? 0 : x / y;
  }
}

// Both ends are inclusive and cut to the bank, so first -5 and last 2 looks at entries 0, 1 and 2.
// A last below first counts nothing. Any nonzero entry counts, while TestGetOmake asks for exactly
// 1.
int32_t CountEntries(int32_t bank, int32_t first, int32_t last) {
  if (bank < 0 || bank >= kOmakeBanks) return 0;
  first = std::max(first, 0);
  last = std::min(last, kOmakeEntries - 1);
  int32_t n = 0;
  for (int32_t i = first; i <= last; ++i) n += OmakeTable[bank][i] != 0;
  return n;
}

int Branch(bool holds) {
  BranchOnTest(holds);
  return 1;
}
}  // namespace

// Scales the random number onto the range and drops the fraction: with low 10 and range 5, 0 gives
// 10, 16384 gives 12 and 32767 gives 15. The top value comes up only for 32767 itself, so it is
// much rarer than the others.
int32_t ScriptRandom(int32_t low, int32_t range) {
  int r = Random15();
  double v = double(r) * double(range) / 32767.0 + double(low);
  float f = float(v);
  // Converting a float outside the int32_t range is undefined, so such a result falls back to low.
  if (!(f > -2147483648.0f && f < 2147483648.0f)) return low;
  return int32_t(f);
}

int SetFlag(const int32_t* a) {
  if (FlagIndex(a[0])) FlagTable[a[0]] = 1;
  return 1;
}
int EraseFlag(const int32_t* a) {
  if (FlagIndex(a[0])) FlagTable[a[0]] = 0;
  return 1;
}
int SetOmake(const int32_t* a) {
  if (OmakeIndex(a[0], a[1])) OmakeTable[a[0]][a[1]] = 1;
  return 1;
}
int EraseOmake(const int32_t* a) {
  if (OmakeIndex(a[0], a[1])) OmakeTable[a[0]][a[1]] = 0;
  return 1;
}
int SetCount(const int32_t* a) {
  SetCountByte(a[0], a[1]);
  return 1;
}
// Stops at the top of the byte: 200 + 100 stores 255, where SetCountByte alone would leave 44.
int AddCount(const int32_t* a) {
  int64_t sum = int64_t(Count(a[0])) + a[1];
  SetCountByte(a[0], sum > 255 ? 255 : sum);
  return 1;
}
// Subtracts, despite the name, and stops at 0: 5 - 10 stores 0.
int SumCount(const int32_t* a) {
  int64_t diff = int64_t(Count(a[0])) - a[1];
  SetCountByte(a[0], diff < 0 ? 0 : diff);
  return 1;
}
int RandCount(const int32_t* a) {
  SetCountByte(a[0], ScriptRandom(a[1], a[2]));
  return 1;
}
// a1 and a2 name the operand counters and a3 the operation. The result is held to 0-255 before
// storing: 20 * 20 gives 255, and 3 - 5 gives 0.
int SubCount(const int32_t* a) {
  int64_t r = Apply(Count(a[1]), Count(a[2]), a[3]);
  SetCountByte(a[0], std::clamp<int64_t>(r, 0, 255));
  return 1;
}
int SetLCount(const int32_t* a) {
  SetLCountValue(a[0], a[1]);
  return 1;
}
int AddLCount(const int32_t* a) {
  SetLCountValue(a[0], int64_t(LCount(a[0])) + a[1]);
  return 1;
}
int SumLCount(const int32_t* a) {
  SetLCountValue(a[0], int64_t(LCount(a[0])) - a[1]);
  return 1;
}
// The mask keeps the low byte, so a long counter gets the same 0-255 value that RandCount would
// store.
int RandLCount(const int32_t* a) {
  SetLCountValue(a[0], ScriptRandom(a[1], a[2]) & 0xff);
  return 1;
}
// Same layout as SubCount but without limits; a result beyond 32 bits wraps in SetLCountValue.
int SubLCount(const int32_t* a) {
  SetLCountValue(a[0], Apply(LCount(a[1]), LCount(a[2]), a[3]));
  return 1;
}
// The left operand is a long counter, the right one a byte counter. The result is 0 where the
// other arithmetic commands return 1.
int SubCountPlus(const int32_t* a) {
  SetLCountValue(a[0], Apply(LCount(a[1]), Count(a[2]), a[3]));
  return 0;
}
// Stores x as a whole percentage of y, rounded down: 2 of 3 gives 66. A positive x never shows as
// 0, so 1 of 200 gives 1.
int GetLAverage(const int32_t* a) {
  int64_t x = LCount(a[1]), y = LCount(a[2]);
  int64_t q = y == 0 ? 0 : x * 100 / y;
  if (x > 0 && q == 0) q = 1;
  SetLCountValue(a[0], q);
  return 1;
}
int GetAverage(const int32_t* a) {
  int64_t x = Count(a[1]), y = Count(a[2]);
  int64_t q = y == 0 ? 0 : x * 100 / y;
  if (x > 0 && q == 0) q = 1;
  SetCountByte(a[0], q);
  return 1;
}
// The bank comes first and the target counter second; a2 and a3 are the range.
int GetLOmakePlus(const int32_t* a) {
  SetLCountValue(a[1], CountEntries(a[0], a[2], a[3]));
  return 1;
}
int GetOmakePlus(const int32_t* a) {
  SetCountByte(a[1], CountEntries(a[0], a[2], a[3]));
  return 1;
}

// The list ends at the first value below 1, so 3, 7, 0 tests flags 3 and 7, and flag 0 cannot be
// named. An empty list holds. A flag outside the table reads 0 and fails the test.
bool TestGetFlag(const int32_t* a) {
  for (int k = 0; k < 10 && a[k] >= 1; ++k)
    if (Flag(a[k]) != 1) return false;
  return true;
}
// Needs just one set flag from the same kind of list; an empty list fails.
bool TestCheckFlag(const int32_t* a) {
  for (int k = 0; k < 10 && a[k] >= 1; ++k)
    if (Flag(a[k]) == 1) return true;
  return false;
}
// a1 decides how the list is read: negative holds without looking at the bank, 0 tests entry 0
// alone, and anything else starts a list in which every entry must be 1.
bool TestGetOmake(const int32_t* a) {
  const int32_t bank = a[0];
  if (a[1] < 0) return true;
  if (a[1] == 0) return Omake(bank, 0) == 1;
  for (int k = 1; k < 10 && a[k] >= 1; ++k)
    if (Omake(bank, a[k]) != 1) return false;
  return true;
}
// Three optional conditions that must all hold; a zero in a0, a2 or a4 switches its condition off.
// Banks count from 1 here, so a2 = 1 means bank 0. a4 is both switch and counter index, so counter
// 0 cannot be tested.
bool TestGetMultiFlag(const int32_t* a) {
  if (a[0] != 0 && Flag(a[1]) == 0) return false;
  if (a[2] != 0 && Omake(a[2] - 1, a[3]) == 0) return false;
  if (a[4] != 0 && Count(a[4]) != a[5]) return false;
  return true;
}

int GetFlag(const int32_t* a) { return Branch(TestGetFlag(a)); }
int CheckFlag(const int32_t* a) { return Branch(TestCheckFlag(a)); }
int GetOmake(const int32_t* a) { return Branch(TestGetOmake(a)); }
int GetCount(const int32_t* a) { return Branch(Count(a[0]) >= a[1]); }
int CheckCount(const int32_t* a) { return Branch(Count(a[0]) == a[1]); }
int ComCount(const int32_t* a) { return Branch(Count(a[0]) >= Count(a[1])); }
int CheckLCount(const int32_t* a) { return Branch(LCount(a[0]) == a[1]); }
int GetMultiFlag(const int32_t* a) { return Branch(TestGetMultiFlag(a)); }
// Takes no arguments from the statement and returns 0, so it does not go through Branch, which
// returns 1.
int GetModeFlag(const int32_t*) {
  BranchOnTest(ModeFlag != 0);
  return 0;
}

void BranchOnTest(bool holds) { SkipPastChar('#', holds ? 1 : 2); }

// The executor's entries.
int Cmd_SetFlag(const ScriptArgs& args) { return SetFlag(args.a); }
int Cmd_EraseFlag(const ScriptArgs& args) { return EraseFlag(args.a); }
int Cmd_SetOmake(const ScriptArgs& args) { return SetOmake(args.a); }
int Cmd_EraseOmake(const ScriptArgs& args) { return EraseOmake(args.a); }
int Cmd_SetCount(const ScriptArgs& args) { return SetCount(args.a); }
int Cmd_AddCount(const ScriptArgs& args) { return AddCount(args.a); }
int Cmd_SumCount(const ScriptArgs& args) { return SumCount(args.a); }
int Cmd_RandCount(const ScriptArgs& args) { return RandCount(args.a); }
int Cmd_SubCount(const ScriptArgs& args) { return SubCount(args.a); }
int Cmd_SetLCount(const ScriptArgs& args) { return SetLCount(args.a); }
int Cmd_AddLCount(const ScriptArgs& args) { return AddLCount(args.a); }
int Cmd_SumLCount(const ScriptArgs& args) { return SumLCount(args.a); }
int Cmd_RandLCount(const ScriptArgs& args) { return RandLCount(args.a); }
int Cmd_SubLCount(const ScriptArgs& args) { return SubLCount(args.a); }
int Cmd_SubCountPlus(const ScriptArgs& args) { return SubCountPlus(args.a); }
int Cmd_GetLAverage(const ScriptArgs& args) { return GetLAverage(args.a); }
int Cmd_GetAverage(const ScriptArgs& args) { return GetAverage(args.a); }
int Cmd_GetLOmakePlus(const ScriptArgs& args) { return GetLOmakePlus(args.a); }
int Cmd_GetOmakePlus(const ScriptArgs& args) { return GetOmakePlus(args.a); }
int Cmd_GetFlag(const ScriptArgs& args) { return GetFlag(args.a); }
int Cmd_CheckFlag(const ScriptArgs& args) { return CheckFlag(args.a); }
int Cmd_GetOmake(const ScriptArgs& args) { return GetOmake(args.a); }
int Cmd_GetCount(const ScriptArgs& args) { return GetCount(args.a); }
int Cmd_CheckCount(const ScriptArgs& args) { return CheckCount(args.a); }
int Cmd_ComCount(const ScriptArgs& args) { return ComCount(args.a); }
int Cmd_CheckLCount(const ScriptArgs& args) { return CheckLCount(args.a); }
int Cmd_GetMultiFlag(const ScriptArgs& args) { return GetMultiFlag(args.a); }
int Cmd_GetModeFlag(const ScriptArgs& args) { return GetModeFlag(args.a); }
