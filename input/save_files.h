// Save slots, the quick save and the automatic save.
#pragma once
#include <string>

// Writes the game state to a save file; false when it cannot be written.
bool SaveGameToFile(const std::string& path);
