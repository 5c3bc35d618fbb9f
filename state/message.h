// The message records, the message history and the message window's shared state.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include "state/transitions.h"

// One message.
struct MessageRecord {
  int32_t NameIndex;       // name-plate index, 0 none
  int32_t VoiceNumber;     // 0: no voice
  int32_t VoiceChannel;    // for a character voice the character
  int32_t VoiceArgument;
  int32_t SoundEffect;
  int32_t EffectRotation;  // the effect's rotation index when it was requested
  uint8_t Color[3];        // blue, green, red
  char Text[512];          // Shift-JIS, zero-terminated, with the text codes
  uint8_t LayoutKind;      // 0 grid layout, else per-cell widths
  int32_t CellWidths[256];
  int32_t CellLines[256];
};
static_assert(std::is_trivially_copyable_v<MessageRecord>);
static_assert(offsetof(MessageRecord, Color) == 24 && offsetof(MessageRecord, Text) == 27 &&
              offsetof(MessageRecord, LayoutKind) == 539 && offsetof(MessageRecord, CellWidths) == 540 &&
              offsetof(MessageRecord, CellLines) == 1564);
static_assert(sizeof(MessageRecord) == 2588);

// Record 0 is the current message, 1..134 the older ones (newest first); 135..139 are never shown.
constexpr int kMessageHistorySize = 140;
constexpr int kMessageBacklogEnd = 134;
inline MessageRecord MessageHistory[kMessageHistorySize] = {};
// The record on view in the window: 0 the live message, k stepping back through the history.
inline int32_t HistoryCursor = 0;

// The "/w" wait cells of the current message, in order; 0 ends the list.
constexpr int kWaitCellCount = 10;
inline int32_t WaitCellList[kWaitCellCount] = {};

// The grid.
constexpr int kCellsPerLine = 26;
inline int32_t CellsPerLine = kCellsPerLine;
inline int32_t LinePitch = 24;  // cell width and line height in pixels

inline uint8_t NameTemplateLoaded = 0;
// The flag of SetWindowOption.
inline uint8_t WindowOptionFlag = 0;


// The icon piece of window layout types 3 and 4 (drawn into save thumbnails).
inline TransitionRecord WindowIconRecord{};
// The custom window's picture and its size in pixels (null until allocated).
inline uint8_t* WindowImage = nullptr;
inline uint8_t* WindowMask = nullptr;
inline int32_t WindowImageWidth = 0;
inline int32_t WindowImageHeight = 0;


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

// The picture plate of SetNameSystem.
struct NameWindowSettingsRecord {
  uint8_t Enabled;
  char ArchiveName[64];
  int32_t PlateWidth;
  int32_t PlateHeight;
  int32_t PlateX;
  int32_t PlateY;  // 0: the name record's Y
  // Plate width x height x 3 bytes each (null until SetupNameWindow).
  uint8_t* PlateColor;
  uint8_t* PlateAlpha;
  uint8_t* NameColor;
  uint8_t* NameAlpha;
  // The backlog's plates, when the backlog is enabled.
  uint8_t* BacklogPlates[10];
};
inline NameWindowSettingsRecord NameWindowSettings{};
