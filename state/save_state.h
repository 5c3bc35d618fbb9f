// The records the save files hold beside the other families, and the state of the
// confirmation box and the load fades.
#pragma once
#include <cstdint>
#include <type_traits>

#include "platform/local_date.h"
#include "state/transitions.h"

// The buttons of SetButton: value and state.
struct ButtonListEntry {
  int32_t Value;
  uint8_t State;
  uint8_t Reserved[3];
};
static_assert(sizeof(ButtonListEntry) == 8);
constexpr int kButtonListSize = 8;
inline ButtonListEntry ButtonList[kButtonListSize] = {};

// The animation slots.
constexpr int kAnimeObjectCount = 5;
constexpr int kAnimeFrameCount = 32;
struct AnimeFrameRecord {
  int32_t SourceX, SourceY, X, Y, Width, Height;
  int32_t Duration;  // ms
  int32_t Reserved;
  int32_t RawFrame;  // the frame of the raw-frame file (disk modes)
};
struct AnimeObjectRecord {
  int32_t CurrentFrame;
  int32_t LastChange;  // clock ms
  int32_t Block;
  int32_t Mode;  // 0 inactive
  int32_t HoldMs;
  int32_t LastFrame;
  AnimeFrameRecord Frames[kAnimeFrameCount];
};
static_assert(sizeof(AnimeObjectRecord) == 1176 && std::is_trivially_copyable_v<AnimeObjectRecord>);
inline AnimeObjectRecord AnimeObjects[kAnimeObjectCount] = {};

// Slots 0 to 98 are the numbered saves; 99 is the quick save's file.
constexpr int kSaveSlotCount = 99;
inline LocalDate SlotTimeTable[kSaveSlotCount] = {};
// The word behind the stream's reserved byte (only the loaders set it).
inline int32_t SaveReservedWord = 0;
// The reserved block of the blink counters (kept as the files hold it).
inline int32_t BlinkReserved[3] = {};
// The slot the load fade loads; the fade-and-jump takes its new ScriptNumber from it.
inline int32_t LoadTargetSlot = 0;
// Set while the window's menu bar carries the title-return entry.
inline uint8_t MenubarTitleEntry = 0;

// The confirmation box.
struct ConfirmBoxRecord {
  int32_t Value;                  // the pending kind's value (ConfirmBoxKind is the kind)
  TransitionRecord SavedHighlight;  // HoverHighlight as it was at opening
  int32_t HoveredButton;          // -1 none, 0 Yes, 1 No
  uint8_t MoviePaused;            // opening stopped a preview movie
  uint8_t SpecialMenubar;         // SetMenubar named the special bar
  char ExploreFolder[260];        // the folder of the disc-folder retry
};
inline ConfirmBoxRecord ConfirmBox{0, {}, -1, 0, 0, {}};
// The box picture and the screen as it was before the box (W x H x 3 each; null until made).
inline uint8_t* ConfirmBoxPicture = nullptr;
inline uint8_t* ConfirmBoxPlainCopy = nullptr;
// The save screen's text colour (blue, green, red).
inline uint8_t SaveMenuFontColor[3] = {255, 255, 255};
