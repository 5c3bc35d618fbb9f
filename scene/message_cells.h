// The current page laid out in cells of two bytes, 27 cells (54 bytes) a line, as the
// message command builds it for the line-end rule of the text reveal.
#pragma once
#include <cstdint>

constexpr int kMessageCellTextBytes = 512;
constexpr int kMessageCellLineCells = 27;
inline char MessageCellText[kMessageCellTextBytes] = {};
