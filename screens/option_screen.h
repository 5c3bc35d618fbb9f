// The option screen.
#pragma once

void DrawOptionScreen();
void FreeOptionImages();
