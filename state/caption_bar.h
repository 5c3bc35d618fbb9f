// The full-screen caption bar, the key guard and the sound-settings dialog.
#pragma once
#include <cstdint>
#include "state/settings.h"

struct CaptionBarStateRecord {
  uint32_t HoverStart;     // when the pointer entered the top strip; 0 = not in it
  uint8_t WatcherRunning;  // the 500-ms check runs while it is 1
  uint32_t HoverDeadline;  // HoverStart + 600
  uint32_t WatchDue;       // the next check of the watcher
  uint8_t BarShown;
  uint8_t BeingCreated;
};
inline CaptionBarStateRecord CaptionBarState{};
// Set: Super+L in a window stops the movie and minimises instead of locking the screen.
inline int32_t WinLockGuard = 0;
// The key guard is installed (the game is the active application).
inline uint8_t KeyboardHookInstalled = 0;

// The sound-settings dialog.
struct SoundDialogStateRecord {
  uint8_t Open;        // the dialog is up (modal)
  uint8_t Closed;      // the dialog-closed flag
  int32_t Dialog;      // 106 (two voice rows) or 109 (three)
  int32_t Dragging;    // the row whose slider the pointer holds; -1 none
  int32_t Hovered;     // the control under the pointer; -1 none
};
inline SoundDialogStateRecord SoundDialogState{0, 0, 0, -1, -1};
// The dialog's working copy of SoundSettings.
inline SoundSettingsRecord SoundDialogCopy{};
