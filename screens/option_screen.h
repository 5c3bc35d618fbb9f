// The option screen.
#pragma once

void DrawOptionScreen();
void FreeOptionImages();
// Sets the option screen up from definition block `block` for the next opening.
void RequestOptionScreen(int block);
