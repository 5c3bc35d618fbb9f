// The screen buffers that live for the whole run, and the layout values of the screen width.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "state/system_info.h"

// A ScreenBuffer is W x H x 3 bytes (blue, green, red; rows bottom-up) plus 8 spare bytes.
inline uint8_t* BackGroundBuffer = nullptr;
inline uint8_t* LayerImage0 = nullptr;
inline uint8_t* NextBackGroundBuffer = nullptr;
inline uint8_t* LayerMask0 = nullptr;
inline uint8_t* NameTemplateImage = nullptr;
inline uint8_t* NameTemplateMask = nullptr;
inline uint8_t* WorkBuffer = nullptr;
inline uint8_t* GlyphBuffer = nullptr;
inline uint8_t* PartsImage = nullptr;
inline uint8_t* PartsMask = nullptr;
inline uint8_t* LayerImage1 = nullptr;
inline uint8_t* LayerMask1 = nullptr;
inline uint8_t* LayerImage2 = nullptr;
inline uint8_t* LayerMask2 = nullptr;
inline uint8_t* GlyphMask = nullptr;
inline uint8_t* ArchiveReadBuffer = nullptr;
inline uint8_t* FrameBuffer = nullptr;
inline uint8_t* RuleMaskBuffer = nullptr;
inline uint8_t* ConfirmSheetBuffer = nullptr;
// The frame as the GDI presenter sees it: the screen layout without spare bytes.
inline uint8_t* DibBits = nullptr;

constexpr int kGlyphLayerWidth = 880;
constexpr int kGlyphLayerHeight = 160;

// Sizes in bytes.
inline size_t ScreenBufferSize() { return size_t(ScreenWidth) * size_t(ScreenHeight) * 3 + 8; }
inline size_t LargeBufferSize() { return size_t(ScreenWidth) * size_t(ScreenHeight) * 4 + 10000; }
constexpr size_t GlyphBufferSize() { return size_t(kGlyphLayerWidth) * kGlyphLayerHeight * 3 + 8; }
// Buffers that hold decoded pictures of at least 800 x 600 at every screen size.
inline size_t PictureBufferSize() { return std::max(ScreenBufferSize(), size_t(800) * 600 * 3 + 8); }

// Byte offset of screen pixel (x, y) in a ScreenBuffer (rows bottom-up).
inline size_t PixelOffset(int x, int y) {
  return (size_t(ScreenHeight - 1 - y) * size_t(ScreenWidth) + size_t(x)) * 3;
}

struct ScreenMetricsRecord {
  int32_t BandHeight;      // message band rows drawn from the parts sheet
  int32_t TextOriginY;     // counted upward from the bottom edge
  int32_t TextOriginX;
  int32_t CharAdvance;
  int32_t LinePitch;       // also the glyph cell size
  int32_t GlyphRows;
  int32_t ExtraLineGap;
};
inline ScreenMetricsRecord ScreenMetrics{};
// The metrics of a screen width (any width but 640 and 800 takes the 1024 column).
inline ScreenMetricsRecord MetricsForWidth(int width) {
  if (width == 640) return {100, 62, 55, 20, 24, 20, 0};
  if (width == 800) return {166, 88, 101, 24, 32, 32, 0};
  return {166, 88, 175, 24, 32, 32, 0};
}
