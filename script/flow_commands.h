// Script flow commands: loading and switching scripts, jumps, calls, page ends, fake
// points, the automatic save, skip and system-button locks, and the end of the program.
#pragma once
#include <cstdint>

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
// Auto-mode delay of the completed page (ms) and the time the page became complete.
inline int32_t AutoDelay = 0;
inline uint32_t AutoStartTime = 0;
// Set by SetMessage when its text is laid out in cells.
inline uint8_t MessageCellLayout = 0;

// The auto delay of a page of n characters at an AutoSpeed setting.
int32_t AutoDelayFor(int32_t characters, int32_t auto_speed);
