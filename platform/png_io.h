// PNG files through libpng.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Rows top-down, 3 bytes a pixel in the order red, green, blue.
bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb);
// Red, green, blue, alpha, rows top-down.
bool WritePngRgba(const std::string& path, int width, int height, const uint8_t* rgba);
// Any PNG, expanded to 4 bytes a pixel (red, green, blue, alpha), rows top-down.
bool ReadPngRgba(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba);
