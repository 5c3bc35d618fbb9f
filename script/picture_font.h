// The picture font of SetPicFont: a 400 x 200 sheet (rows bottom-up) and its origin.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kPicFontWidth = 400;
constexpr int kPicFontHeight = 200;
inline int32_t PicFontParams[2] = {};
// Bytes of each of the two buffers.
constexpr size_t kPicFontBytes = 240000;
// Null until SetPicFont allocates them.
inline uint8_t* PicFontImage = nullptr;
inline uint8_t* PicFontMask = nullptr;
