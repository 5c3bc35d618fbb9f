// The 48-byte part records (buttons, objects, layouts, links) and the tables built of them.
#pragma once
#include <cstdint>

struct PartRecord {
  int32_t X, Y, Width, Height;
  int32_t SourceX, SourceY, AltSourceX, AltSourceY;
  int32_t Kind, Value, Extra1, Extra2;
};
static_assert(sizeof(PartRecord) == 48);

// The buttons of the SetButton command: a value and a state byte each.
struct ButtonListEntry {
  int32_t Value;
  uint8_t State;
  uint8_t Reserved[3];
};
static_assert(sizeof(ButtonListEntry) == 8);
constexpr int kButtonListCount = 8;
inline ButtonListEntry ButtonList[kButtonListCount] = {};

constexpr int kWindowLayoutCount = 48;
inline PartRecord WindowLayout[kWindowLayoutCount] = {};
// Records 16 onward are also the menu animation table.
inline PartRecord* const MenuAnimeTable = WindowLayout + 16;
// Byte i: record i was moved into the side menu.
inline uint8_t SideMenuFlags[32] = {};

// Record numbers.
constexpr int kLayoutWindow = 0;
constexpr int kLayoutSubWindow = 1;
constexpr int kLayoutSave = 2;
constexpr int kLayoutLoad = 3;
constexpr int kLayoutQuickSave = 4;
constexpr int kLayoutQuickLoad = 5;
constexpr int kLayoutOption = 6;
constexpr int kLayoutErase = 7;
constexpr int kLayoutExit = 8;
constexpr int kLayoutVoice = 9;
constexpr int kLayoutAuto = 10;
constexpr int kLayoutSkip = 11;
constexpr int kLayoutLog = 12;
constexpr int kLayoutChart = 13;
constexpr int kLayoutIcon = 14;
constexpr int kLayoutFontPosition = 15;
constexpr int kLayoutNamePosition = 16;
constexpr int kLayoutSideMenu = 17;
constexpr int kLayoutSideParts = 18;
constexpr int kLayoutSideLock = 19;
constexpr int kLayoutExtraParts = 20;

// The ICON record's animation: Value the current frame, Extra1 the frame count,
// Extra2 the frame counter, AltSourceX (the definition's second source x) the hold time in
// composed frames.

// The layout variant byte (CustomWindow): the 1024-wide layout's second geometry.
inline uint8_t CustomWindowFlag = 0;

constexpr int kMenuButtonCount = 48;
constexpr int kScreenObjectCount = 48;
// Menu buttons of the in-story menus and the slot list; record 31 is the right-click target.
inline PartRecord MenuButtonTable[kMenuButtonCount] = {};
constexpr int kMenuRightClickRecord = 31;
// Screen objects: the choice buttons are the first records, record 4 the choice cursor.
inline PartRecord ScreenObjectTable[kScreenObjectCount] = {};

struct WindowColorRecord {
  uint8_t R, G, B, A;
};
inline WindowColorRecord CurrentWindowColor{};
inline WindowColorRecord SavedWindowColor{};
inline WindowColorRecord ScriptWindowColor{};

// Set while the script's menu bar is up (SetMenubar); the save and load screens are refused then.
inline uint8_t MenubarShown = 0;

// The keyboard selection of the slot list; -1 = none.
inline int32_t SlotListSelection = -1;
constexpr int kMenuAnimeCount = 32;

constexpr int kMenuLinkCount = 32;
// Links of the in-story menus: Kind 2 RollLink, 16 LinkExtraMenu, 32 LinkPopUp.
inline PartRecord MenuLinkTable[kMenuLinkCount] = {};
// The entry animation of each screen object of Kind 4: the current place, visible width,
// rows and source, Value the delay counter and Extra2 the speed (the fade level of kinds
// 4 and 5).
inline PartRecord ObjectAnimeStart[kScreenObjectCount] = {};

// The title animations, played while record 29's State is set.
struct TitleAnimeFrame {
  int32_t Ticks, X, Y, Width, Height, SourceX, SourceY, StepX, StepY;
};
constexpr int kTitleAnimeFrames = 32;
struct TitleAnimeRecord {
  int32_t FrameCount, PauseTicks, State, Tick, FrameIndex, CycleLength, CyclePhase, CycleStep, Extra;
  TitleAnimeFrame Frames[kTitleAnimeFrames];
};
static_assert(sizeof(TitleAnimeRecord) == 1188);
constexpr int kTitleAnimeCount = 5;
inline TitleAnimeRecord TitleAnime[kTitleAnimeCount] = {};

// The custom menu's definition block (SetCstMenuMode).
inline int32_t CustomMenuBlock = 0;
