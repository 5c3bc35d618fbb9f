// The program's 16 × 16 icon: a page with a speech line on a blue ground.
#pragma once
#include <cstdint>

constexpr int kAppIconSize = 16;
// One letter a pixel, top row first: '.' clear, 'b' blue, 'w' white, 'g' grey, 'k' dark.
constexpr const char* kAppIconRows[kAppIconSize] = {
    "................",
    ".bbbbbbbbbbbbbb.",
    ".bwwwwwwwwwwwwb.",
    ".bwwwwwwwwwwwwb.",
    ".bwwkkkkkkkkwwb.",
    ".bwwwwwwwwwwwwb.",
    ".bwwkkkkkkwwwwb.",
    ".bwwwwwwwwwwwwb.",
    ".bwwkkkkkkkkwwb.",
    ".bwwwwwwwwwwwwb.",
    ".bwwwwwwwwwggwb.",
    ".bbbbbbbbbbbbbb.",
    "......bb........",
    ".....bb.........",
    "....bb..........",
    "................",
};
// B, G, R of a letter; false for a clear pixel.
inline bool AppIconColor(char c, uint8_t bgr[3]) {
  switch (c) {
    case 'b': bgr[0] = 0xc8; bgr[1] = 0x6c; bgr[2] = 0x20; return true;
    case 'w': bgr[0] = bgr[1] = bgr[2] = 0xff; return true;
    case 'g': bgr[0] = bgr[1] = bgr[2] = 0xa0; return true;
    case 'k': bgr[0] = bgr[1] = bgr[2] = 0x30; return true;
    default: return false;
  }
}
