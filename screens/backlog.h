// The backlog screen.
#pragma once

void DrawBacklog();
void FreeBacklog();
// Scrolls by one entry: +1 back in time, -1 forward.
void ScrollBacklog(int step);
