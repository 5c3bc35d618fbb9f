// The backlog screen.
#pragma once

void DrawBacklog();
void FreeBacklog();
