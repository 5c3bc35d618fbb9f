// The system commands and their dispatcher, and the keyboard poll.
#pragma once
#include <cstdint>
#include "state/input_state.h"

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
// The window is to be closed: the quit question, unless it is open already.
void OnWindowClose();
// Reads the keys once a turn while the game window is in front.
void PollKeyboard();
// The end of the title-return fade: the script to jump to.
void SetReturnMenuCaption(const char* caption, int script);

// The history colour of the text (blue, green, red as stored).
constexpr uint8_t kHistoryColor[3] = {115, 232, 253};
