// Helpers of the fuzz targets: a scratch game folder, files written into it, and a copy
// of the input with a readable zero after it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A fresh folder (under $TMPDIR or /tmp) made the working folder on first use; it stays
// for the run.
const std::string& FuzzFolder();
// The scratch folder, message boxes recorded, and the screen buffers of a 640 x 480 game;
// false when the buffers cannot be made.
bool SetUpFuzzScreen();
// Writes bytes to a file of the scratch folder (its folders made).
void WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size);
// Splits the input at the first occurrence of `mark` (the rest after it); the whole
// input when there is none.
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, const std::string& mark, size_t parts);
