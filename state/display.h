// The display state: window and desktop measurements, the pointer scale and the presenter's mode.
#pragma once
#include <cstdint>
#include "platform/presenter.h"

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

struct PresenterStateRecord {
  uint8_t Letterbox;        // exclusive full screen, picture scaled to the height and centred
  uint8_t DeviceLost;       // a present found the device lost; cleared after recovery
  uint8_t MinimizePending;  // asks the logic turn to minimise the window
  uint8_t FullScreenPresent;  // desktop-size full screen (borderless, windowed device)
  uint8_t RenderStatesSet;  // 1: the next present sets the render states
  float XOffset, YOffset;   // back-buffer position of the picture's top-left corner
  float Scale;
  float PictureWidth, PictureHeight;
  // The display mode: the desktop, or the back buffer of an exclusive mode.
  int32_t DisplayWidth, DisplayHeight, DisplayRefresh;
  PresentParams Params;     // the parameters of the device
};
inline PresenterStateRecord PresenterState{0, 0, 0, 0, 1, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0, 0, 0, {}};
