// The picture font of SetPicFont: a 400 x 200 sheet (rows bottom-up) and its origin.
#pragma once
#include <cstdint>

constexpr int kPicFontWidth = 400;
constexpr int kPicFontHeight = 200;
inline int32_t PicFontParams[2] = {};
// Null until SetPicFont allocates them.
inline uint8_t* PicFontImage = nullptr;
inline uint8_t* PicFontMask = nullptr;
