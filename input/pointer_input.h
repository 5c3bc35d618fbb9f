// Pointer input by game mode.
#pragma once

// Window coordinates.
void OnLeftClick(int x, int y);
void NotifyModeChange(void* window, int code);
