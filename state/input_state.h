// The shared state of pointer and keyboard input and of the confirmation box.
#pragma once
#include <cstdint>

struct CursorPositionRecord {
  int32_t X, Y;
};
// The last pointer position in client coordinates (written by OnMouseMove each turn);
// the window procedure passes it to the click handlers.
inline CursorPositionRecord CursorPosition{};
// The element whose hover sound played last; -1 after the pointer left every element.
inline int32_t HoveredButton = -1;
// Clicks are ignored up to this clock time (0 = no guard).
inline uint32_t ClickGuard = 0;

// Enter acts when the count is at or below 0 (then it becomes 8); decremented every poll.
inline int32_t EnterRepeatCount = 4;
// Set in a poll in which none of the polled keys is held.
inline uint8_t KeysReleased = 1;
// The choice option that Up and Down moved the pointer onto; -1 none.
inline int32_t ChoiceKeyIndex = -1;
// The script the title return jumps to.
inline int32_t JumpTargetScript = 0;

// What the option screen restores when it closes.
struct OptionReturnRecord {
  int32_t Mode;
  int32_t Transition;
  int32_t ScriptRuns;
  int32_t HistoryCursor;
};
inline OptionReturnRecord OptionReturn{};

// The pending question (0 = none).
inline int32_t ConfirmBoxKind = 0;
// The mode the box returns to; the flow chart's bar button also keeps its return mode here.
inline int32_t ConfirmBoxReturnMode = 0;
