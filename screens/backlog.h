// The backlog screen.
#pragma once

void DrawBacklog();
void FreeBacklog();
// Scrolls by one entry: +1 back in time, -1 forward.
void ScrollBacklog(int step);
// Builds the backlog screen (only while the log setting is on).
void SetupBacklog(int a0, int a1, int a2, int a3, int a4);
