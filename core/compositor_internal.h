// Pieces of the scene compositor shared by its files.
#pragma once
#include <cstdint>

#include "core/compositor_blit.h"

// The frame and the screen-size pictures.
BlitPlane FramePlane();
BlitPlane ScreenPlane(uint8_t* pixels);

// The window's levels, computed from record 5 and the window alpha.
struct WindowLevels {
  int band;
  int piece;
};
WindowLevels ComputeWindowLevels();

// The message on view (the history cursor's record, kept inside the history).
int ViewedMessageIndex();

// Step 13: the message text. Step 20: the telop text.
void DrawMessageText();
void DrawTelopText();
// Step 14 in the message modes: the page-wait icon. Step 15: the history icon.
void DrawPageWaitIcon();
void DrawHistoryIcon();
