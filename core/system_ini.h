// System.ini: the game's title, the screen size and the three voice-channel names.
#pragma once
#include <cstdint>
#include <string>

#include "state/system_info.h"

// False when the file is missing, shorter than its lengths say, or malformed
// (non-digit lengths, a length above 47, a resolution code outside 0..2).
bool ReadSystemIni();
uint8_t GetTitleChar(int index);

// The file image for a title, resolution code and names (the packer writes it).
std::string BuildSystemIni(const std::string& string_a, const std::string& title, int resolution_code,
                           const std::string names[3]);
