// The script's shared state: variables, position, flow state and results.
#pragma once
#include <cstdint>

// Flags, counters, read marks and unlock banks.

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

// The script position.

inline int32_t ScriptNumber = 0;
inline int32_t StatementCount = 0;
inline int32_t MessageIndex = 0;

// Set by System_Lock: the bar buttons and the history voice do nothing.
inline uint8_t SystemLocked = 0;

// The title saves store for the slot list.
inline char SaveTitle[48] = {};

// The position saves store instead of the real one while FakeActive is 1.
struct FakePointRecord {
  int32_t FakeCount;
  int32_t FakeActive;
  int32_t FakeMovieState;
};
inline FakePointRecord FakePoint{};

// The real StatementCount kept by MoveAllB while its page waits.
inline int32_t PendingStatementCount = 0;
// Bit 0: keep the voice playing when the click advances the page.
inline int32_t PageEndFlags = 0;
// Auto-mode delay of the completed page (ms); it counts from SoundSettings.AutoDelayStart.
inline int32_t AutoDelay = 0;

enum CommandResult : int {
  CommandHalt = 0,
  CommandDone = 1,
  CommandLeaveSkip = 2,
  CommandPageEnd = 3,
  CommandStopPoint = 16,
};

// Set by System_Skip(0): commands that honour it play their sounds and effects even while skipping.
inline uint8_t SkipForbidden = 0;

// The script a menu jump left (the view mode returns to it); also a load's slot.
inline int32_t LoadTargetSlot = 0;

// A view stretch is to be run to its end by the next click.
inline uint8_t ViewSkipPending = 0;

// The Data00 picture that BackGroundBuffer holds (record 1's Id may be a change-menu
// group instead); -1 when it is not one picture.
inline int32_t BackgroundPictureShown = -1;

// The candidates of the random background commands and their count (scratch).
constexpr int kRandomPickSize = 32;
inline int32_t RandomPickList[kRandomPickSize] = {};
inline int32_t RandomPickCount = 0;
