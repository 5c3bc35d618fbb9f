// Pointer input by game mode.
#pragma once
#include <cstdint>
#include "state/input_state.h"

// Window coordinates.
void OnLeftClick(int x, int y);
void OnRightClick(int x, int y);
// Reads the pointer and runs the hover of the current mode (once a turn).
void OnMouseMove();
// Clicks are ignored for a moment after activation.
void ArmClickGuard();
// True once the guard has run out (and clears it); false while it runs.
bool CheckClickGuard();
// The wheel step towards the user in view mode.
void OnWheelAdvance();
// Called after skip, auto and hide toggles; it has no effect.
void NotifyModeChange(void* window, int code);

// A left click that lands on the picture's logical (0, 0).
void SimulateClick();
// The message advance of a click in modes 0, 1 and 22.
void AdvanceMessage();

void ResetHistoryCursor();
int32_t GetHistoryCursor();
void SetHistoryCursor(int32_t n);
// Replays the voice of the message under HistoryCursor.
void ReplayHistoryVoice();
// Replays a voice of a backlog row.
void ReplayVoice(int32_t channel, int32_t number);

// The hit-test scale: MouseScale, or the presenter's scale while the picture is full screen.
float PointerScale();
// The full-screen adjustment: a window point moved so that the picture's top-left corner
// is (0, 0); unchanged in a window.
void AdjustPointerPoint(int* x, int* y);
// Whether a window point lies on a logical rectangle at the hit-test scale (edges included).
bool HitRect(int x, int y, int32_t rx, int32_t ry, int32_t rw, int32_t rh, float scale);
// The SKIP highlight offsets of the choice rows at the current screen width.
void GetSkipHighlightOffsets(int* dx, int* dy);
