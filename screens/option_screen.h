// The option screen: the settings of data\System.odn, built from one definition block.
#pragma once
#include <cstddef>
#include <cstdint>

#include "state/option_screen.h"

// SetOptionSetup: the block of the next opening.
void RequestOptionScreen(int block);
bool IsOptionScreenRequested();
// Builds the screen from the requested block (GameMode 50).
bool OpenOptionScreen();
void LoadOptionScreen(int block);
// The same over an unmasked archive in memory (its byte at `size` readable).
void LoadOptionScreenBytes(const char* bytes, size_t size, int block);

// Pointer handlers, window client coordinates.
void HoverOptionScreen(int x, int y);
bool ClickOptionScreen(int x, int y);
bool CancelOptionScreen();
// The frame into FrameBuffer.
void DrawOptionScreen();

// The hit-test scale of the screen.
float OptionScreenScale();

// The voice-system picture (colour and mask, screen size).
void LoadOptionImages(int image);
void FreeOptionImages();
bool HasOptionImages();
const uint8_t* GetOptionImage(int mask);
