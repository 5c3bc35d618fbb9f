// The pointer rows of the story modes, the choices, the hidden window and the history
// (the mode table holds them; x, y are adjusted window pixels, s the hit-test scale).
#pragma once
#include <cstdint>

// Modes 0, 1 and 22: the bar buttons and the page advance.
void HoverStoryMode(int32_t mode, int x, int y, float s);
void ClickStoryMode(int32_t mode, int x, int y, float s);
// Modes 0, 1, 12 and 13: leave skip or auto, else hide the window.
void RightClickStoryMode(int32_t mode, int x, int y, float s);
// The choice modes: the bar buttons' hover and the rows; leave skip, else hide.
void HoverChoiceModes(int32_t mode, int x, int y, float s);
void RightClickChoiceModes(int32_t mode, int x, int y, float s);
// Mode 5: either click brings the window back.
void ClickHiddenWindow(int32_t mode, int x, int y, float s);
// Mode 6: the VOICE button, else leave the history.
void HoverHistoryMode(int32_t mode, int x, int y, float s);
void ClickHistoryMode(int32_t mode, int x, int y, float s);
void RightClickHistoryMode(int32_t mode, int x, int y, float s);
