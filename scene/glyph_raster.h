// The glyph rasteriser of the message text: one glyph at a time from the message font.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/glyph_source.h"

// The layer value of each of the 17 coverage levels (0 = the pixel is left alone).
constexpr uint8_t kGlyphCoverage[17] = {0,   16,  32,  48,  64,  80,  96,  112, 160,
                                        144, 160, 176, 192, 208, 224, 240, 255};

class GlyphRasterizer {
 public:
  GlyphRasterizer() = default;
  GlyphRasterizer(const GlyphRasterizer&) = delete;
  GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

  // 0 on success, 1 when no font can be opened (nothing changes then).
  int CreateGlyphFont(const std::string& face_utf8, int height);
  // Makes a source the font (and forgets the glyphs of the old one); 0.
  int SelectGlyphFont(std::unique_ptr<GlyphSource> source);
  static uint16_t GetCharCode(const char* text) {
    return uint16_t(uint8_t(text[0]) << 8 | uint8_t(text[1]));
  }
  // Makes the glyph of a code the current one; false when it has none (nothing to draw).
  // Glyphs are kept after their first use.
  bool RasterizeGlyph(uint16_t code);
  const GlyphImage& Glyph() const { return *current_; }
  int32_t Ascent() const { return source_ ? source_->Ascent() : 0; }
  bool HasFont() const { return source_ != nullptr; }
  // Held while a text is laid out, so one rasteriser serves any thread.
  std::mutex& Lock() { return lock_; }

 private:
  struct CacheEntry {
    bool ok;
    GlyphImage image;
  };
  std::unique_ptr<GlyphSource> source_;
  std::vector<int32_t> index_;  // code -> entry + 1, 0 = not asked yet
  std::vector<CacheEntry> entries_;
  const GlyphImage* current_ = &empty_;
  GlyphImage empty_;
  std::mutex lock_;
};

// The message font request.
struct MessageFontRecord {
  int32_t Height;  // 20 at a screen width of 640, else 24; also the nominal glyph width
  int32_t Weight;
  uint8_t CharSet;
  char FaceName[32];  // UTF-8
};
inline MessageFontRecord MessageLogFont{};

// The rasteriser of the message font (null before CreateMessageFont and after DestroyMessageFont).
GlyphRasterizer* GetMessageRasterizer();
// Replaces the message rasteriser, returning the old one (tests put in a synthetic font).
std::unique_ptr<GlyphRasterizer> ReplaceMessageRasterizer(std::unique_ptr<GlyphRasterizer> rasterizer);

// Writes the current glyph into an 880-pixel-wide, top-down, three-byte layer of `rows` rows
// with its top-left pixel at (x, y): each level goes into all three bytes through
// kGlyphCoverage, level 0 writes nothing, pixels outside the layer are clipped.
void DrawGlyphLevels(uint8_t* layer, int rows, int x, int y, const GlyphImage& glyph);

// Every pixel of an 880 x 160 layer := (blue, green, red).
void FillGlyphLayer(uint8_t* layer, uint8_t blue, uint8_t green, uint8_t red);
