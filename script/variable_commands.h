// The commands that set, compute and test flags, counters, long counters and unlock banks.
// Each takes the statement's ten integer arguments a0..a9 and returns its result.
// Test commands branch: behind the first '#' after the statement when the test holds,
// behind the second when it fails.
#pragma once
#include <cstdint>

// The random number of RandCount and RandLCount: low .. low + range.
int32_t ScriptRandom(int32_t low, int32_t range);

int SetFlag(const int32_t* a);
int EraseFlag(const int32_t* a);
int SetOmake(const int32_t* a);
int EraseOmake(const int32_t* a);
int SetCount(const int32_t* a);
int AddCount(const int32_t* a);
int SumCount(const int32_t* a);
int RandCount(const int32_t* a);
int SubCount(const int32_t* a);
int SetLCount(const int32_t* a);
int AddLCount(const int32_t* a);
int SumLCount(const int32_t* a);
int RandLCount(const int32_t* a);
int SubLCount(const int32_t* a);
int SubCountPlus(const int32_t* a);   // SubCount+
int GetLAverage(const int32_t* a);
int GetAverage(const int32_t* a);
int GetLOmakePlus(const int32_t* a);  // GetLOmake+
int GetOmakePlus(const int32_t* a);   // GetOmake+

int GetFlag(const int32_t* a);
int CheckFlag(const int32_t* a);
int GetOmake(const int32_t* a);
int GetCount(const int32_t* a);
int CheckCount(const int32_t* a);
int ComCount(const int32_t* a);
int CheckLCount(const int32_t* a);
int GetMultiFlag(const int32_t* a);
int GetModeFlag(const int32_t* a);

// The tests themselves, without the branch.
bool TestGetFlag(const int32_t* a);
bool TestCheckFlag(const int32_t* a);
bool TestGetOmake(const int32_t* a);
bool TestGetMultiFlag(const int32_t* a);

// Moves the cursor behind the first (holds) or second (fails) '#'.
void BranchOnTest(bool holds);
