// The backlog screen: the messages already read, one a row, with name plates and voices.
#pragma once
#include <cstdint>

#include "state/option_screen.h"

// SetFullLogMode: the buffers (once), the background picture and the plate size.
void SetupBacklog(int picture, int a1, int a2, int plate_width, int plate_rows);
void FreeBacklog();
// False when the current mode does not allow it.
bool OpenBacklog();
bool CloseBacklog();
void DrawBacklog();
// Scrolls by one record: +1 older, -1 newer.
void ScrollBacklog(int step);
// Pointer handlers: window coordinates and the screen scale.
void ClickBacklog(int x, int y, float scale);
void HoverBacklog(int x, int y, float scale);
// Set and buffers ready.
bool IsBacklogEnabled();
void SetBacklogEnabled(bool on);
