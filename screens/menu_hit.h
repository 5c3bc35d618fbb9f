// What the process menu and the custom menu share: the hit-test scale and the unlock
// entries of their gates.
#pragma once
#include <cstdint>

#include "state/display.h"
#include "state/script_state.h"

// MouseScale, or on a stretched full screen the desktop's 4:3 width over 1024.
inline float MenuHitScale() {
  if (StretchedFullScreen) return float(DesktopSize.Width / 4 * 3) / 768.0f;
  return MouseScale;
}

// Entry `entry` of bank 0 (FlagTable) or 1-3 (OmakeTable banks 0-2); any other bank or an
// entry outside its table counts as not set.
inline bool MenuEntrySet(int32_t bank, int32_t entry) {
  if (entry < 0) return false;
  if (bank == 0) return entry < kFlagCount && FlagTable[entry] != 0;
  if (bank >= 1 && bank <= kOmakeBanks) return entry < kOmakeEntries && OmakeTable[bank - 1][entry] != 0;
  return false;
}
