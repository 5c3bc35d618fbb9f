// The records the save files hold beside the other families, and the state of the
// confirmation box and the load fades.
#pragma once
#include <cstdint>

#include "platform/local_date.h"
#include "state/parts.h"
#include "state/scene_state.h"
#include "state/script_state.h"
#include "state/transitions.h"

// Slots 0 to 98 are the numbered saves; 99 is the quick save's file.
constexpr int kSaveSlotCount = 99;
inline LocalDate SlotTimeTable[kSaveSlotCount] = {};
// The word behind the stream's reserved byte (only the loaders set it).
inline int32_t SaveReservedWord = 0;
// The reserved block of the blink counters (kept as the files hold it).
inline int32_t BlinkReserved[3] = {};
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

// The save and load screen: its items, as the definition blocks set them.
struct SaveMenuItem {
  int32_t X, Y, Width, Height, SourceX, SourceY;
  int32_t Spare[2];
  int32_t Kind, Value;
};
static_assert(sizeof(SaveMenuItem) == 40);
constexpr int kSaveMenuItemCount = 128;
inline SaveMenuItem SaveMenuItems[kSaveMenuItemCount] = {};
struct SaveMenuRecord {
  int32_t SaveBlock;
  int32_t LoadBlock;
  uint8_t SetUp;
  int32_t OpenerMode;   // the mode the screen gives back
  int32_t HoveredItem;  // -1 none
};
inline SaveMenuRecord SaveMenu{0, 0, 0, 0, -1};
