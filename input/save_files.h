// Save slots, the quick save and the automatic save.
#pragma once
#include <cstdint>
#include <string>

// Writes the game state to a save file; false when it cannot be written.
bool SaveGameToFile(const std::string& path);
// The label and thumbnail of save slot `slot` drawn into the glyph buffers (the slot list).
void BuildSlotLabel(int slot, uint8_t* glyphs, uint8_t* mask);
