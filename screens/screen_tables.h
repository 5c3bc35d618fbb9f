// The menu buttons and screen objects that the screen definitions fill.
#pragma once

#include "screens/part_record.h"

constexpr int kMenuButtonCount = 48;
constexpr int kScreenObjectCount = 48;
// Menu buttons of the in-story menus and the slot list; record 31 is the right-click target.
inline PartRecord MenuButtonTable[kMenuButtonCount] = {};
// Screen objects: the choice buttons are the first records, record 4 the choice cursor.
inline PartRecord ScreenObjectTable[kScreenObjectCount] = {};
