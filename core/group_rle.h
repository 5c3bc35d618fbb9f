// The run-length code of the picture archives. A group is one flag byte and eight runs;
// run k (bit 1 << k of the flag) is one pixel (3 bytes, or 4 with alpha) followed, when
// its bit is set, by a big-endian 16-bit count n: the pixel is written n + 1 times.
// Decoding stops when the picture is full (even inside a group) or the data ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Largest group: the flag and eight pixels of 4 bytes with their counts.
constexpr size_t kMaxGroupRleGroupBytes = 1 + 8 * (4 + 2);

// 3-byte pixels into `dst` (pixels * 3 bytes). Returns the pixels written. Nothing past
// the picture is touched; when the data ends early, the bytes after the last pixel
// written may hold copies of the picture's own runs.
size_t DecodeGroupRle3(const uint8_t* src, size_t src_size, uint8_t* dst, size_t pixels);
// The same without the wide path that DecodeGroupRle3 takes where GroupRleWideAvailable().
size_t DecodeGroupRle3Plain(const uint8_t* src, size_t src_size, uint8_t* dst, size_t pixels);
bool GroupRleWideAvailable();
// 4-byte pixels: colour bytes to `colour`, the alpha byte three times to `mask`.
size_t DecodeGroupRle4(const uint8_t* src, size_t src_size, uint8_t* colour, uint8_t* mask, size_t pixels);
// The same decoding reading byte by byte from a stream, up to its end.
size_t DecodeGroupRle3FromFile(std::FILE* file, uint8_t* dst, size_t pixels);

// Plain per-byte reference of both forms (`mask` unused with 3-byte pixels).
size_t DecodeGroupRleReference(const uint8_t* src, size_t src_size, int pixel_bytes, uint8_t* colour,
                               uint8_t* mask, size_t pixels);
