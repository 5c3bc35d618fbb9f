// The message-window layout: the window, its buttons, the page-wait icon and the side menu.
#pragma once
#include <cstdint>

#include "screens/part_record.h"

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

// Records 0 to 15 and SideMenuFlags cleared.
int ClearWindowLayout();
