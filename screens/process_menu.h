// The process menu: picture owners over the background that jump, move to another
// page, play a sound test or replay a scene.
#pragma once
#include <cstddef>

// The composer of the process-menu modes, into FrameBuffer.
void DrawProcessMenu();
// Reads the process menu from definition block `block` of data06.odn; false after the
// missing-file error, or when the block has no entry.
bool LoadProcessMenuDefinition(int block);
// The same over an unmasked archive in memory (its byte at `size` readable).
bool LoadProcessMenuDefinitionBytes(const char* bytes, size_t size, int block);
// Pointer handlers of the interactive mode, window coordinates; true on a hit.
bool HoverProcessMenu(int x, int y);
bool ClickProcessMenu(int x, int y);
