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

// Dispatches one event of the window.
void MainWindowProc(const PlatformEvent& ev);
void EnterFullScreen();
void PrepareFullScreen();
void CheckDesktopAspect();
void SaveOtherWindowPlacements();
void RestoreOtherWindowPlacements();
