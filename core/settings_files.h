// data\System.odn (the settings, 97 bytes) and data\Flag.odn (read marks and unlocks, 65,920 bytes).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kSystemSettingsFileSize = 97;
constexpr size_t kFlagFileSize = 65920;

// False when data\System.odn is missing or shorter than 97 bytes, or data\Flag.odn is
// missing or shorter than 65,920 bytes; nothing is changed then.
bool LoadSystemFiles();
// Writes both files atomically; false when either cannot be written.
bool SaveSystemFiles();

// The file images of the current state (tests and the packer's fixtures).
std::vector<uint8_t> BuildSystemSettingsFile();
std::vector<uint8_t> BuildFlagFile();
