// Mode, menu and system commands.
#pragma once
#include <cstdint>

// Set while the script's menu bar is up (SetMenubar); the save and load screens are refused then.
inline uint8_t MenubarShown = 0;

// The keyboard selection of the slot list; -1 = none.
inline int32_t SlotListSelection = -1;
constexpr int kMenuAnimeCount = 32;
