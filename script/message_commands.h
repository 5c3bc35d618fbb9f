// Message, window and name commands.
#pragma once
#include <cstdint>
#include "state/message.h"

// The texts of SetMessage's message box for a page without cells.
inline constexpr const char* kEmptyMessageText = "SetMessage命令の文字列がありません。";
inline constexpr const char* kEmptyMessageCaption = "文字数エラー";

// Builds MessageCellText from a stored page text (27 cells of two bytes a line).
void BuildMessageCellText(const char* text);
// The whole history moves up for the restore: record k+1 := record k for k = 63 down to 0.
void ShiftMessageHistoryForRestore();

// After a load, with the cursor on the saved statement: the page and its name plate
// rebuilt from the script text, then the replay voice.
void RestoreMessageWindow();
void RestoreVoiceArgs();
