/*
 * Fetches glyph bitmaps from a font source by character code, keeps them, and paints them into a
 * three-byte-per-pixel layer. A source has to be selected first. RasterizeGlyph then makes one
 * glyph current, and Glyph() hands it to DrawGlyphLevels. The message text shares one rasteriser,
 * whose ownership moves in and out through ReplaceMessageRasterizer.
 */
#include "scene/glyph_raster.h"

#include <algorithm>
#include <cstring>

#include "core/screen_buffers.h"

namespace {
std::unique_ptr<GlyphRasterizer> g_message_rasterizer;
}  // namespace

int GlyphRasterizer::CreateGlyphFont(const std::string& face_utf8, int height) {
  std::unique_ptr<GlyphSource> source = OpenFontGlyphSource(face_utf8, height);
  if (!source) return 1;
  return SelectGlyphFont(std::move(source));
}

int GlyphRasterizer::SelectGlyphFont(std::unique_ptr<GlyphSource> source) {
  source_ = std::move(source);
  index_.assign(0x10000, 0);
  entries_.clear();
  current_ = &empty_;
  return 0;
}

bool GlyphRasterizer::RasterizeGlyph(uint16_t code) {
  // Pointing at the empty glyph first keeps current_ valid when push_back below moves the entries.
  // A reference from Glyph() therefore holds only until the next call.
  current_ = &empty_;
  if (!source_) return false;
  int32_t& slot = index_[code];
  if (slot == 0) {
    CacheEntry entry{false, {}};
    entry.ok = source_->RenderGlyph(code, &entry.image);
    GlyphImage& g = entry.image;
    // A bitmap shorter than its box is not trusted.
    if (entry.ok && (g.BoxWidth < 0 || g.BoxHeight < 0 || g.Stride < g.BoxWidth ||
                     g.Levels.size() < size_t(g.Stride) * size_t(g.BoxHeight)))
      entry.ok = false;
    if (!entry.ok) g = GlyphImage{};
    // Failures are stored too, so a code without a glyph is asked of the source once per font.
    entries_.push_back(std::move(entry));
    slot = int32_t(entries_.size());
  }
  const CacheEntry& entry = entries_[size_t(slot - 1)];
  if (!entry.ok) return false;
  current_ = &entry.image;
  return true;
}

GlyphRasterizer* GetMessageRasterizer() { return g_message_rasterizer.get(); }

std::unique_ptr<GlyphRasterizer> ReplaceMessageRasterizer(std::unique_ptr<GlyphRasterizer> rasterizer) {
  std::swap(g_message_rasterizer, rasterizer);
  return rasterizer;
}

void DrawGlyphLevels(uint8_t* layer, int rows, int x, int y, const GlyphImage& glyph) {
  if (!layer) return;
  rows = std::clamp(rows, 0, kGlyphLayerHeight);
  const int x0 = std::max(x, 0), x1 = std::min(x + glyph.BoxWidth, kGlyphLayerWidth);
  const int y0 = std::max(y, 0), y1 = std::min(y + glyph.BoxHeight, rows);
  for (int py = y0; py < y1; ++py) {
    // Clipping skips source pixels as well: with x = -3, x0 is 0 and reading starts at source
    // column 3.
    const uint8_t* src = glyph.Levels.data() + size_t(py - y) * glyph.Stride + (x0 - x);
    uint8_t* dst = layer + (size_t(py) * kGlyphLayerWidth + x0) * 3;
    for (int px = x0; px < x1; ++px, ++src, dst += 3) {
      const uint8_t v = *src;
      if (v == 0) continue;
      const uint8_t c = kGlyphCoverage[v > 16 ? 16 : v];
      dst[0] = dst[1] = dst[2] = c;
    }
  }
}

void FillGlyphLayer(uint8_t* layer, uint8_t blue, uint8_t green, uint8_t red) {
  if (!layer) return;
  constexpr size_t kBytes = size_t(kGlyphLayerWidth) * kGlyphLayerHeight * 3;
  // One row by pixels, then whole rows copied.
  constexpr size_t kRow = size_t(kGlyphLayerWidth) * 3;
  for (size_t i = 0; i < kRow; i += 3) {
    layer[i] = blue;
    layer[i + 1] = green;
    layer[i + 2] = red;
  }
  // The filled part doubles with each copy: 1, 2, 4 and so on up to 128 rows, then min limits the
  // last copy to the remaining 32.
  for (size_t done = kRow; done < kBytes;) {
    const size_t n = std::min(done, kBytes - done);
    std::memcpy(layer + done, layer, n);
    done += n;
  }
}
