// Message, window and name commands.
#pragma once
#include <cstdint>

inline uint8_t NameTemplateLoaded = 0;
// The flag of SetWindowOption.
inline uint8_t WindowOptionFlag = 0;

#include "scene/transition.h"

// The icon piece of window layout types 3 and 4 (drawn into save thumbnails).
inline TransitionRecord WindowIconRecord{};
// The custom window's picture and its size in pixels (null until allocated).
inline uint8_t* WindowImage = nullptr;
inline uint8_t* WindowMask = nullptr;
inline int32_t WindowImageWidth = 0;
inline int32_t WindowImageHeight = 0;

#include "scene/message_text.h"

// The text origin given by SetFontPosition (kept in saves).
struct ScriptFontPositionRecord {
  uint8_t Set;
  int32_t X, Y;
};
inline ScriptFontPositionRecord ScriptFontPosition{};
// 1 while the current page uses per-cell widths (a3 of SetMessage).
inline uint8_t CellWidthLayout = 0;
// A spare copy of a message record (the after-load restore, the choice commands).
inline MessageRecord MessageBackup{};
// The second nearest name of the after-load restore.
struct PendingNameRecord {
  int32_t Index;
  uint8_t Set;
};
inline PendingNameRecord PendingName{};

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
