// The key guard, the full-screen caption bar and the display-mode switch flag.
#pragma once
#include "platform/window.h"
#include "state/caption_bar.h"

// The key guard lives while the game is the active application: each key event is
// asked of KeyboardHookProc before it changes the key state.
bool InstallKeyboardHook();
void RemoveKeyboardHook();
// True: the key passes; false: it is swallowed.
bool KeyboardHookProc(const PlatformEvent& ev);
// Arms (1) or disarms (0) the Super+L guard.
void SetWinLockGuard(int value);
// In full screen with Alt+Tab refused and the focus held, every key goes to the game.
void UpdateKeyboardGrab();

// The caption bar, drawn over the top strip of the full-screen window.
constexpr uint32_t kCaptionHoverMs = 600;
constexpr uint32_t kCaptionWatchMs = 500;
// The mouse-move handler's hover, with the pointer's y in the window.
void UpdateCaptionBarHover(int unused, int y);
void ShowCaptionBar();
// The 500-ms check of the pointer while the bar is up (main thread, every turn).
void WatchCaptionBar();
// Removes the bar (hover start 0, not shown, watcher stopped).
void RemoveCaptionBar();
enum class CaptionCommand { Minimize, Restore, Close, DoubleClick };
void CaptionBarDlgProc(CaptionCommand command);
// A press in the top strip while the bar is up (desktop pixels): true when the bar took it.
bool CaptionBarPress(int x, int y, int clicks);
// Full-screen deactivation: removes the bar unless it is being made, and minimises.
void CloseCaptionBarOnDeactivate();
// Full screen back to the window.
void ReturnToWindow();
