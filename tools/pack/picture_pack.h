// The picture archives of the packer: run-length coding, the two directory forms and
// the raw-frame file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PackContext;

// The screen size that system.txt selects.
bool ScreenSize(PackContext& ctx, int* w, int* h);

// The run-length code of `count` pixels of `pixel_bytes` (3 or 4) bytes in stored order:
// each run is the longest stretch of equal pixels, at most 65,536.
std::vector<uint8_t> EncodeGroupRle(const uint8_t* pixels, size_t count, int pixel_bytes);
// Data00/Data07 form: offsets from the body, an end record and the terminator.
std::vector<uint8_t> BuildImageArchive(const std::vector<std::vector<uint8_t>>& entries);
// data01/05/08 form: absolute offsets and an end record.
std::vector<uint8_t> BuildRgbaArchive(const std::vector<std::vector<uint8_t>>& entries);
// A PNG as stored pixels: blue, green, red (and alpha with 4 bytes), rows bottom-up.
bool ReadPngStored(const std::string& path, int pixel_bytes, std::vector<uint8_t>* out, int* width, int* height);

// pictures/<archive>/N.png -> Data00.odn, Data07.odn, data01.odn, data05.odn, data08.odn;
// frames/N.png -> data05.odn as raw frames.
bool PackPictures(PackContext& ctx);
