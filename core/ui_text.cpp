/*
 * Turns Shift-JIS text into pixels: NextUiCode takes one character at a time off the string as a
 * two-byte code, GlyphOf fetches its picture, and DrawUiText blends it into the canvas.
 * MeasureUiText walks the text by the same steps without drawing, so both must keep the same
 * advances. Glyphs and failed lookups are cached for the life of the program under g_cache_lock,
 * and the font is opened once, on first use.
 */
#include "core/ui_text.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/glyph_source.h"

namespace {
std::once_flag g_open_once;
std::unique_ptr<GlyphSource> g_source;
std::mutex g_cache_lock;
std::map<uint16_t, GlyphImage> g_cache;
std::map<uint16_t, bool> g_missing;

constexpr uint16_t kReplacementCode = 0x81A0;  // □

bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }

uint16_t WideFormOf(uint8_t c) {
  if (c >= '0' && c <= '9') return uint16_t(0x824f + (c - '0'));
  if (c >= 'A' && c <= 'Z') return uint16_t(0x8260 + (c - 'A'));
  if (c >= 'a' && c <= 'z') return uint16_t(0x8281 + (c - 'a'));
  switch (c) {
    case ' ': return 0x8140;
    case '!': return 0x8149;
    case '%': return 0x8193;
    case '(': return 0x8169;
    case ')': return 0x816a;
    case '-': return 0x817c;
    case '.': return 0x8144;
    case ',': return 0x8143;
    case ':': return 0x8146;
    case '/': return 0x815e;
    case '_': return 0x8151;
    default: return kReplacementCode;
  }
}

// The glyph of a code, kept after its first use; nullptr when it has none.
const GlyphImage* GlyphOf(uint16_t code) {
  GlyphSource* source = UiGlyphSource();
  if (!source) return nullptr;
  std::lock_guard<std::mutex> guard(g_cache_lock);
  auto it = g_cache.find(code);
  // The pointer outlives the lock because entries are never erased and a std::map does not move
  // its elements when others are added.
  if (it != g_cache.end()) return &it->second;
  if (g_missing.count(code)) return nullptr;
  GlyphImage g;
  // DrawUiText indexes Levels without a check of its own, so a glyph whose sizes do not agree is
  // recorded as missing here.
  if (!source->RenderGlyph(code, &g) || g.BoxWidth < 0 || g.BoxHeight < 0 || g.Stride < g.BoxWidth ||
      g.Levels.size() < size_t(g.Stride) * size_t(g.BoxHeight)) {
    g_missing[code] = true;
    return nullptr;
  }
  return &g_cache.emplace(code, std::move(g)).first->second;
}

// Half-width forms are drawn at half the advance of the full-width glyph.
bool IsNarrow(uint16_t code) { return code >= 0x824f && code <= 0x829a; }
}  // namespace

GlyphSource* UiGlyphSource() {
  std::call_once(g_open_once, [] { g_source = OpenFontGlyphSource("IPAGothic", kUiFontPixels); });
  return g_source.get();
}

uint16_t NextUiCode(const char** text, const char* end) {
  const auto* s = reinterpret_cast<const uint8_t*>(*text);
  if (IsLead(s[0])) {
    // A lead byte without a valid second byte uses up only itself; the byte after it is read
    // afresh as the next character.
    if (*text + 1 >= end || s[1] < 0x40 || s[1] == 0x7f || s[1] > 0xfc) {
      *text += 1;
      return kReplacementCode;
    }
    *text += 2;
    return uint16_t(s[0] << 8 | s[1]);
  }
  *text += 1;
  if (s[0] >= 0x20 && s[0] < 0x7f) return WideFormOf(s[0]);
  return kReplacementCode;
}

int DrawUiText(const UiCanvas& canvas, const char* text, int x, int baseline, const uint8_t bgr[3]) {
  const char* end = text + std::strlen(text);
  while (text < end) {
    const uint16_t code = NextUiCode(&text, end);
    const GlyphImage* g = GlyphOf(code);
    if (!g) {
      x += kUiFontPixels / 2;
      continue;
    }
    // A narrow glyph moves left by a quarter of its advance to sit in a half-width cell: with
    // AdvanceX 14 it shifts 3 and the pen moves 7.
    const int narrow_shift = IsNarrow(code) ? (g->AdvanceX / 4) : 0;
    const int gx = x + g->OriginX - narrow_shift, gy = baseline - g->OriginY;
    for (int row = 0; row < g->BoxHeight; ++row) {
      const int py = gy + row;
      if (py < 0 || py >= canvas.height) continue;
      uint8_t* line = canvas.Row(py);
      for (int col = 0; col < g->BoxWidth; ++col) {
        const int px = gx + col;
        if (px < 0 || px >= canvas.width) continue;
        const int level = std::min<int>(g->Levels[size_t(row) * g->Stride + col], 16);
        if (level == 0) continue;
        uint8_t* p = line + size_t(px) * canvas.bytes_per_pixel;
        // Level 16 gives the pure colour; 255 at level 8 over 0 gives 127. A fourth byte, if there
        // is one, stays as it was.
        for (int c = 0; c < 3; ++c) p[c] = uint8_t((bgr[c] * level + p[c] * (16 - level)) / 16);
      }
    }
    x += IsNarrow(code) ? g->AdvanceX / 2 : g->AdvanceX;
  }
  return x;
}

int MeasureUiText(const char* text) {
  const char* end = text + std::strlen(text);
  int x = 0;
  while (text < end) {
    const uint16_t code = NextUiCode(&text, end);
    const GlyphImage* g = GlyphOf(code);
    if (!g) x += kUiFontPixels / 2;
    else x += IsNarrow(code) ? g->AdvanceX / 2 : g->AdvanceX;
  }
  return x;
}

void FillUiRect(const UiCanvas& canvas, int x, int y, int w, int h, const uint8_t bgr[3]) {
  // A rectangle wholly outside gets an end at or below its start, and the loops do not run.
  const int x0 = std::max(x, 0), x1 = std::min(x + w, canvas.width);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, canvas.height);
  for (int py = y0; py < y1; ++py) {
    uint8_t* line = canvas.Row(py);
    for (int px = x0; px < x1; ++px) {
      uint8_t* p = line + size_t(px) * canvas.bytes_per_pixel;
      p[0] = bgr[0];
      p[1] = bgr[1];
      p[2] = bgr[2];
      if (canvas.bytes_per_pixel == 4) p[3] = 255;
    }
  }
}
