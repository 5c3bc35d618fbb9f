/*
 * Turns two-byte Shift-JIS codes into glyph bitmaps of 17 grey levels. ChooseFont asks fontconfig
 * for a font file, OpenFontGlyphSource opens it with FreeType at the wanted size, and RenderGlyph
 * then decodes a code to Unicode, renders the outline and scales its coverage down.
 * FixedGlyphSource answers the same interface from stored images and counts the requests.
 */
#include "platform/glyph_source.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <mutex>

#include "platform/text.h"

namespace {
constexpr const char* kFallbackFamily = "IPAGothic";

// Hiragana, katakana and a kanji: a face that has them is a Japanese face.
bool CoversJapanese(FcPattern* font) {
  // The set belongs to the pattern and must not be freed here.
  FcCharSet* set = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch || !set) return false;
  return FcCharSetHasChar(set, 0x3042) && FcCharSetHasChar(set, 0x30A2) && FcCharSetHasChar(set, 0x6F22);
}

// Family, language and scalability are wishes, not filters: fontconfig returns the closest font it
// has, which may be of another family. That is why the result carries its real family and a
// separate check for Japanese. An empty file means that nothing was found.
FontChoice MatchFamily(const char* family) {
  FontChoice choice;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return choice;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // FcFontMatch expects both substitutions to have been made on the pattern first.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!font) return choice;
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file) {
    // The strings belong to the pattern, so they are copied before it is destroyed.
    choice.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) choice.index = index;
    FcChar8* name = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch && name)
      choice.family = reinterpret_cast<const char*>(name);
    choice.japanese = CoversJapanese(font);
  }
  FcPatternDestroy(font);
  return choice;
}

// One Shift-JIS pair as a Unicode code point; 0 when it is not one character of code page 932.
char32_t DecodeSjisPair(uint16_t code) {
  // Code 0x82A0 splits into lead 0x82 and trail 0xA0. It converts to the UTF-8 bytes E3 81 82,
  // which give 3 << 12 | 1 << 6 | 2 = U+3042.
  const unsigned char lead = code >> 8, trail = code & 0xff;
  if (!IsSjisLead(lead) || trail < 0x40 || trail == 0x7f || trail > 0xfc) return 0;
  const char pair[2] = {char(lead), char(trail)};
  const std::string utf8 = Cp932ToUtf8(std::string_view(pair, 2));
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  char32_t cp = 0;
  size_t len = 0;
  // The length of the whole string must agree with its first byte, so a pair that converts to two
  // characters is turned down.
  if (utf8.size() == 2 && (s[0] & 0xe0) == 0xc0) {
    cp = char32_t(s[0] & 0x1f) << 6 | (s[1] & 0x3f);
    len = 2;
  } else if (utf8.size() == 3 && (s[0] & 0xf0) == 0xe0) {
    cp = char32_t(s[0] & 0x0f) << 12 | char32_t(s[1] & 0x3f) << 6 | (s[2] & 0x3f);
    len = 3;
  } else if (utf8.size() == 4 && (s[0] & 0xf8) == 0xf0) {
    cp = char32_t(s[0] & 0x07) << 18 | char32_t(s[1] & 0x3f) << 12 | char32_t(s[2] & 0x3f) << 6 | (s[3] & 0x3f);
    len = 4;
  }
  // U+FFFD is the replacement character, which stands for a failed conversion.
  if (len == 0 || cp == 0xfffd) return 0;
  return cp;
}

// Owns the FreeType library and one face. Open must have succeeded before a glyph is rendered;
// after a failed Open the destructor releases whatever was made.
class FreeTypeGlyphSource : public GlyphSource {
 public:
  ~FreeTypeGlyphSource() override {
    // The face goes first, because FT_Done_FreeType also destroys the faces of its library.
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }

  bool Open(const FontChoice& choice, int em_pixels) {
    if (FT_Init_FreeType(&library_) != 0) return false;
    if (FT_New_Face(library_, choice.file.c_str(), choice.index, &face_) != 0) return false;
    FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
    if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(em_pixels)) != 0) return false;
    // The em box split between ascent and descent as the face's own metrics split it.
    const double asc = face_->ascender, desc = -double(face_->descender);
    // With ascender 880, descender -120 and an em of 24 pixels, 24 * 880 / 1000 = 21.12 gives an
    // ascent of 21.
    ascent_ = (asc + desc > 0) ? int32_t(std::lround(em_pixels * asc / (asc + desc)))
                               : int32_t(face_->size->metrics.ascender >> 6);
    return true;
  }

  int32_t Ascent() const override { return ascent_; }

  bool RenderGlyph(uint16_t sjis_code, GlyphImage* out) override {
    const char32_t cp = DecodeSjisPair(sjis_code);
    if (cp == 0) return false;
    const FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(cp));
    // Index 0 is the font's missing-glyph box, so it counts as no glyph.
    if (index == 0) return false;
    // FT_LOAD_NO_BITMAP passes over bitmaps embedded in the font, so the outline is rendered in
    // grey.
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    out->BoxWidth = int32_t(bm.width);
    out->BoxHeight = int32_t(bm.rows);
    out->OriginX = slot->bitmap_left;
    out->OriginY = slot->bitmap_top;
    // FreeType advances are in 1/64 pixel: 1536 >> 6 = 24.
    out->AdvanceX = int32_t(slot->advance.x >> 6);
    out->Stride = GlyphStride(out->BoxWidth);
    out->Levels.assign(size_t(out->Stride) * out->BoxHeight, 0);
    // A glyph with nothing to draw, such as a space, still succeeds: its box is empty but its
    // advance is kept.
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || !bm.buffer) {
      out->BoxWidth = out->BoxHeight = out->Stride = 0;
      out->Levels.clear();
      return true;
    }
    for (int32_t y = 0; y < out->BoxHeight; ++y) {
      // FreeType's pitch and our Stride may differ, so source and target rows are stepped
      // separately.
      const unsigned char* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
      // Coverage 255 becomes (4080 + 127) / 255 = 16, and 128 becomes (2048 + 127) / 255 = 8.
      uint8_t* dst = out->Levels.data() + size_t(y) * out->Stride;
      // 256 coverage steps onto 17 levels, rounded.
      for (int32_t x = 0; x < out->BoxWidth; ++x) dst[x] = uint8_t((src[x] * 16 + 127) / 255);
    }
    return true;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  int32_t ascent_ = 0;
};

// Held by ChooseFont for the whole of its fontconfig work.
std::mutex g_fontconfig_lock;
}  // namespace

FontChoice ChooseFont(const std::string& face_utf8) {
  std::lock_guard<std::mutex> guard(g_fontconfig_lock);
  if (!FcInit()) return {};
  FontChoice choice = MatchFamily(face_utf8.c_str());
  if (!choice.japanese) {
    FontChoice fallback = MatchFamily(kFallbackFamily);
    // The fallback replaces the first choice if it covers Japanese or if the first search found no
    // file; otherwise the font matched for the asked name stays.
    if (fallback.japanese || choice.file.empty()) choice = fallback;
  }
  return choice;
}

std::unique_ptr<GlyphSource> OpenFontGlyphSource(const std::string& face_utf8, int em_pixels) {
  const FontChoice choice = ChooseFont(face_utf8);
  if (choice.file.empty() || em_pixels <= 0) return nullptr;
  auto source = std::make_unique<FreeTypeGlyphSource>();
  if (!source->Open(choice, em_pixels)) return nullptr;
  return source;
}

GlyphImage FixedGlyphSource::SolidGlyph(int32_t width, int32_t height, int32_t origin_x, int32_t origin_y,
                                        uint8_t level) {
  GlyphImage g;
  g.BoxWidth = width;
  g.BoxHeight = height;
  g.OriginX = origin_x;
  g.OriginY = origin_y;
  g.AdvanceX = width;
  g.Stride = GlyphStride(width);
  // The padding at the end of a row stays 0: a width of 13 has a stride of 16.
  g.Levels.assign(size_t(g.Stride) * height, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) g.Levels[size_t(y) * g.Stride + x] = level;
  return g;
}

bool FixedGlyphSource::RenderGlyph(uint16_t sjis_code, GlyphImage* out) {
  // Counted before the lookup, so requests that find no glyph count too.
  ++calls_[sjis_code];
  auto it = glyphs_.find(sjis_code);
  if (it != glyphs_.end()) {
    *out = it->second;
    return true;
  }
  if (!has_default_) return false;
  *out = default_;
  return true;
}

int FixedGlyphSource::RenderCount(uint16_t code) const {
  // find, unlike [], adds no entry for a code that was not asked for.
  auto it = calls_.find(code);
  return it == calls_.end() ? 0 : it->second;
}
