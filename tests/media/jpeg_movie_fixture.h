// Small JPEG frames and picture-sequence files for the movie tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A frame of w x h pixels whose stored bytes (blue, green, red, rows top-down as the
// library writes them) come from `pixel`(x, y, bgr). `components` 3 colour, 1 grey, 4 CMYK.
std::vector<uint8_t> EncodeTestJpeg(int w, int h, void (*pixel)(int x, int y, uint8_t* bgr), int components = 3,
                                    int quality = 90);
// A flat frame of stored colour blue, green, red.
std::vector<uint8_t> FlatTestJpeg(int w, int h, uint8_t b, uint8_t g, uint8_t r);
void WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes);
