// Display modes: desktop-size full screen and the desktop measurements, and the frame
// shown without the render thread.
#pragma once
#include <cstdint>

#include "state/display.h"

// Desktop-size full screen: a borderless window over the desktop with a windowed
// device whose back buffer is the whole desktop. The second form does not raise the
// window above others.
void EnterFullScreen();
void EnterFullScreenNoTopmost();
void PrepareFullScreen();
// The windowed display again: size, style, scale and place (the caller holds the scene
// lock, inside BeginModeSwitch/EndModeSwitch, with FullScreen already 0).
void ReturnWindowFromFullScreen();
// Window growth is ignored between these two.
void BeginModeSwitch();
void EndModeSwitch();
bool IsModeSwitching();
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
