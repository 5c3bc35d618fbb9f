// Glyph sources: the bitmaps and boxes of single Shift-JIS characters in 17 grey levels.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One glyph as the message renderer reads it. The bitmap covers the black box only: BoxHeight
// rows, top row first, Stride bytes each (padded to a multiple of four), one level 0..16 a pixel.
struct GlyphImage {
  int32_t BoxWidth = 0;
  int32_t BoxHeight = 0;
  int32_t OriginX = 0;  // left edge of the box, right of the pen position
  int32_t OriginY = 0;  // top edge of the box, above the baseline
  int32_t AdvanceX = 0;
  int32_t Stride = 0;
  std::vector<uint8_t> Levels;
};

// Row stride of a box width: (width * 8 + 31) / 32 * 4.
inline int32_t GlyphStride(int32_t width) { return (width * 8 + 31) / 32 * 4; }

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // Pixels from the top of a line to its baseline.
  virtual int32_t Ascent() const = 0;
  // The glyph of a two-byte code (lead byte high); false when the code has no glyph.
  virtual bool RenderGlyph(uint16_t sjis_code, GlyphImage* out) = 0;
};

// A scalable font found through fontconfig for a face name (UTF-8), asked for Japanese
// coverage, sized so that its em is em_pixels. When the face has no Japanese glyphs, IPA
// Gothic is taken, and when no Japanese font is installed, whatever fontconfig offers.
// Null when no font can be opened at all.
std::unique_ptr<GlyphSource> OpenFontGlyphSource(const std::string& face_utf8, int em_pixels);
// The file and family OpenFontGlyphSource would use, and whether it covers Japanese.
struct FontChoice {
  std::string file;
  int index = 0;
  std::string family;
  bool japanese = false;
};
FontChoice ChooseFont(const std::string& face_utf8);

// Test double: glyph boxes given by the test. Codes without a glyph of their own get the
// default box (when one is set); every pixel of a solid box has the same level.
class FixedGlyphSource : public GlyphSource {
 public:
  explicit FixedGlyphSource(int32_t ascent) : ascent_(ascent) {}
  int32_t Ascent() const override { return ascent_; }
  bool RenderGlyph(uint16_t sjis_code, GlyphImage* out) override;

  static GlyphImage SolidGlyph(int32_t width, int32_t height, int32_t origin_x, int32_t origin_y,
                               uint8_t level = 16);
  void SetDefault(const GlyphImage& image) {
    default_ = image;
    has_default_ = true;
  }
  void SetGlyph(uint16_t code, const GlyphImage& image) { glyphs_[code] = image; }
  // How many times RenderGlyph was asked for a code.
  int RenderCount(uint16_t code) const;

 private:
  int32_t ascent_;
  bool has_default_ = false;
  GlyphImage default_;
  std::map<uint16_t, GlyphImage> glyphs_;
  std::map<uint16_t, int> calls_;
};
