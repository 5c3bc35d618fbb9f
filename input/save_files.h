// Save slots, the quick save and the automatic save.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Writes the game state to a save file; false when it cannot be written.
bool SaveGameToFile(const std::string& path);

// The 16-byte date at offset 10,958 of an open slot file into SlotTimeTable[slot]; nothing
// for a slot outside 0-98 or a file too short.
void ReadSlotTime(std::FILE* file, int slot);

// The label and thumbnail of save slot `slot` drawn into the glyph buffers (the slot list).
void BuildSlotLabel(int slot, uint8_t* glyphs, uint8_t* mask);
