// The run-length archives that scripts name (base and face characters, the name plate):
// 16-byte records whose bytes 8-15 give entry i's absolute offset in lowercase hex, one
// record more for the end, and entries in the 4-byte group run-length code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t kMissingBaseFaceArchiveCode = 0x18569501;
constexpr uint32_t kMissingNameArchiveCode = 0x28569509;
// Sizes a script may give a picture of these archives (1..4096 each way).
constexpr int kMaxRlePictureSide = 4096;
bool IsRlePictureSize(int64_t width, int64_t height);

// Decodes entry `entry` of an archive held in memory into `pixels` pixels: colour bytes
// to `colour`, the alpha three times to `alpha`. Both pictures are cleared first; an
// entry outside the file, too long for ArchiveReadBuffer's size or ending early leaves
// the rest zero. Returns the pixels decoded.
size_t DecodeRleArchiveEntry(const uint8_t* file, size_t size, int entry, uint8_t* colour, uint8_t* alpha,
                             size_t pixels);

// The same from the file `path` through ArchiveReadBuffer, under the scene lock. A file
// that cannot be opened is the fatal missing-file error `missing_code`: false.
bool ReadRleArchiveEntry(const std::string& path, int entry, uint8_t* colour, uint8_t* alpha, int width,
                         int height, uint32_t missing_code);

// One picture of a base and face archive. Always 0.
int LoadRleImageEntry(const std::string& file, int entry, uint8_t* colour, uint8_t* alpha, int width, int height);
