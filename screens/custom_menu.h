// The custom menu: clickable areas over its own background, with gated sprites, hover
// and click sounds and save, load and exit buttons.
#pragma once
#include <cstddef>

// The composer of the custom-menu mode, into FrameBuffer.
void DrawCustomMenu();
// Reads custom-menu definition block n of data06.odn and enters the custom-menu mode;
// false after the missing-file error, or when the block has no entry.
bool LoadCustomMenuDefinition(int n);
// The same over an unmasked archive in memory (its byte at `size` readable).
bool LoadCustomMenuDefinitionBytes(const char* bytes, size_t size, int n);
// Pointer handlers of the custom-menu mode, window coordinates.
void HoverCustomMenu(int x, int y);
void ClickCustomMenu(int x, int y);
