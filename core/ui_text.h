// Shift-JIS text drawn with a glyph source into a plain pixel buffer, for the program's
// own bars and panels.
#pragma once
#include <cstddef>
#include <cstdint>

class GlyphSource;

// The colours of the program's own bars and panels (B, G, R).
constexpr uint8_t kUiCaption[3] = {0x8a, 0x4a, 0x0a};
constexpr uint8_t kUiFace[3] = {0xc8, 0xd0, 0xd4};
constexpr uint8_t kUiShade[3] = {0x80, 0x80, 0x80};
constexpr uint8_t kUiWhite[3] = {0xff, 0xff, 0xff};
constexpr uint8_t kUiBlack[3] = {0x00, 0x00, 0x00};

struct UiCanvas {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  int bytes_per_pixel = 4;  // 3: B, G, R; 4: B, G, R, A
  bool bottom_up = false;
  uint8_t* Row(int y) const {
    const int r = bottom_up ? height - 1 - y : y;
    return pixels + size_t(r) * size_t(width) * size_t(bytes_per_pixel);
  }
};

// The glyph source of the program's own bars and panels (main thread and render thread
// each draw under the scene lock); nullptr when no font opens.
GlyphSource* UiGlyphSource();
constexpr int kUiFontPixels = 14;

// The two-byte code a text character is drawn with: full-width forms for ASCII, the
// replacement mark for what has none. Advances *text past the character.
uint16_t NextUiCode(const char** text, const char* end);
// Draws `text` with its baseline at y from x, clipped to the canvas; the pen's end x.
int DrawUiText(const UiCanvas& canvas, const char* text, int x, int baseline, const uint8_t bgr[3]);
// The width the text takes.
int MeasureUiText(const char* text);
void FillUiRect(const UiCanvas& canvas, int x, int y, int w, int h, const uint8_t bgr[3]);
