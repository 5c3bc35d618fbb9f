// The message-window layout: the window, its buttons, the page-wait icon and the side menu.
#pragma once
#include <cstddef>
#include <cstdint>

#include "state/parts.h"

// Records 0 to 15 and SideMenuFlags cleared.
int ClearWindowLayout();

void SetCustomWindowFlag(int n);

// The built-in layouts of the 800- and 1024-wide screens.
void SetWindowLayout800();
void SetWindowLayout1024();

// Error code of a missing data06.odn for the window definition.
constexpr uint32_t kMissingWindowDefinitionCode = 0x17854606;
// Reads data06.odn and interprets block n into the layout; false (after the fatal
// missing-file error) when the file is missing.
bool LoadWindowDefinition(int n);
// The interpreter over an unmasked archive in memory (its byte at `size` readable).
// False when block n is not in the archive (the layout is then only cleared).
bool ApplyWindowDefinition(const char* bytes, size_t size, int n);
// Records 0-15 and 17-47 and SideMenuFlags cleared: what a window definition owns.
void ClearWindowDefinitionRecords();

// The custom window's pictures, allocated once at their full size (at least the screen
// and at least 800 x 600); WindowImageWidth/Height become the screen size.
bool EnsureWindowImages();
// Frees them (teardown).
void FreeWindowImages();
