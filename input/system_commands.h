// The system commands and their dispatcher, and the keyboard poll.
#pragma once
#include <cstdint>

constexpr int kCommandHistoryOlder = 40001;
constexpr int kCommandHistoryNewer = 40002;
constexpr int kCommandSoundSettings = 40005;
constexpr int kCommandTitle = 40048;
constexpr int kCommandQuit = 40049;
constexpr int kCommandOption = 40062;
constexpr int kCommandSaveScreen = 40066;
constexpr int kCommandLoadScreen = 40067;

// Executes one system command (40001 history back, 40002 history forward, ...); other
// ids do nothing.
bool DoSystemCommand(void* window, int id);
// Reads the keys once a turn while the game window is in front.
void PollKeyboard();
// The end of the title-return fade: the script to jump to.
void SetReturnMenuCaption(const char* caption, int script);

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

// The history colour of the text (blue, green, red as stored).
constexpr uint8_t kHistoryColor[3] = {115, 232, 253};
