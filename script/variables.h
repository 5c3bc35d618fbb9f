// Script variables: flags, counters, read marks and unlock banks.
#pragma once
#include <cstdint>

constexpr int kFlagCount = 100;
constexpr int kCountCount = 100;
constexpr int kLCountCount = 10;
constexpr int kReadMarkScripts = 512;
constexpr int kReadMarksPerScript = 1024;
constexpr int kOmakeBanks = 3;
constexpr int kOmakeEntries = 1024;

inline uint8_t FlagTable[kFlagCount] = {};
inline uint8_t CountTable[kCountCount] = {};
// Kept only while the program runs.
inline int32_t LCountTable[kLCountCount] = {};
// Mark of message m of script s at [s * 1024 + m]; a mark counts as set when it is exactly 1.
inline uint8_t ReadMarkTable[kReadMarkScripts * kReadMarksPerScript] = {};
inline uint8_t OmakeTable[kOmakeBanks][kOmakeEntries] = {};
