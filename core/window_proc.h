// The window procedure, display modes and desktop measurements.
#pragma once
#include <cstdint>

#include "platform/window.h"

struct WindowRectRecord {
  int32_t X, Y, Width, Height;
};
// Outer window rectangle of the windowed mode.
inline WindowRectRecord WindowedRect{};
// 1024, or 800 on a small desktop.
inline int32_t WindowedWidth = 1024;
// Factor of all pointer hit tests.
inline float MouseScale = 1.0f;
inline uint8_t StretchedFullScreen = 0;
inline uint8_t DesktopAspect4x3 = 1;

struct DesktopSizeRecord {
  int32_t Width, Height;
};
// The desktop as the platform reported it (CheckDesktopAspect).
inline DesktopSizeRecord DesktopSize{};
// Window growth is ignored while it is set (display-mode switches).
inline uint8_t ModeSwitching = 0;
// Set on every key release (and at start and deactivation); the keyboard poll acts on
// a key only while it is set.
inline uint8_t KeyUpLatch = 1;

// Dispatches one event of the window.
void MainWindowProc(const PlatformEvent& ev);
// Desktop-size full screen: a borderless window over the desktop with a windowed
// device whose back buffer is the whole desktop. The second form does not raise the
// window above others.
void EnterFullScreen();
void EnterFullScreenNoTopmost();
void PrepareFullScreen();
void RestoreWindowsAfterFullScreen();
void CheckDesktopAspect();
bool IsDesktopAspect4x3();
void SetDesktopAspect4x3();
int32_t GetDesktopWidth();
int32_t GetDesktopHeight();
// Other windows' placements: no counterpart under X11 or Wayland window managers (a
// client may not move other clients' windows); kept as calls that do nothing.
void SaveOtherWindowPlacements();
void RestoreOtherWindowPlacements();
// The frame through the picture presenter at (0, 0) unscaled, then FrameBuffer := 0;
// and a black frame. Used around the option screen's movie preview.
void PresentFrameGdi();
void BlackOutWindow();
