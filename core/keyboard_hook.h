// The full-screen key guard.
#pragma once

void InstallKeyboardHook();
void RemoveKeyboardHook();
// Arms (1) or disarms (0) the Win+L guard.
void SetWinLockGuard(int value);
// Full-screen deactivation: removes the caption bar unless it took the focus.
void CloseCaptionBarOnDeactivate();
