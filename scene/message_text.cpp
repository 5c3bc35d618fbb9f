/*
 * Lays out a text of two-byte pairs on a grid of fixed cells and draws it into a glyph layer.
 * RenderMessage can first store a line-padded copy in the prepared buffers, then walks the pairs,
 * counting cells and drawing under the rasteriser's lock. RenderMessageWithWidths walks in a
 * similar way but can also record an advance for each cell, which AccumulateCellWidths later turns
 * into positions. Without a font the cells are still counted, so the returned count does not
 * depend on drawing.
 */
#include "scene/message_text.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/system_ini.h"
#include "scene/glyph_raster.h"
#include "scene/transition.h"

namespace {
// Shift-JIS codes the layout treats apart.
constexpr uint16_t kFullWidthSpace = 0x8140;
constexpr uint16_t kComma = 0x8141;         // 、
constexpr uint16_t kFullStop = 0x8142;      // 。
constexpr uint16_t kColon = 0x8146;         // ：
constexpr uint16_t kMiddleDot = 0x8145;     // ・
constexpr uint16_t kQuestion = 0x8148;      // ？
constexpr uint16_t kExclamation = 0x8149;   // ！
constexpr uint16_t kHorizontalBar = 0x815c; // ―
constexpr uint16_t kLeftDoubleQuote = 0x8167;   // “
constexpr uint16_t kRightDoubleQuote = 0x8168;  // ”
constexpr uint16_t kLeftParen = 0x8169;     // （
constexpr uint16_t kRightParen = 0x816a;    // ）
constexpr uint16_t kLeftCorner = 0x8175;    // 「
constexpr uint16_t kRightCorner = 0x8176;   // 」
constexpr uint16_t kLeftWhiteCorner = 0x8177;   // 『
constexpr uint16_t kRightWhiteCorner = 0x8178;  // 』
constexpr uint16_t kLeftLenticular = 0x8179;    // 【
constexpr uint16_t kDigitOne = 0x8250;      // １
constexpr uint16_t kDigitTwo = 0x8251;      // ２
constexpr uint16_t kDigitSeven = 0x8256;    // ７
constexpr uint16_t kLetterI = 0x8268;       // Ｉ
constexpr uint16_t kLetterF = 0x8286;       // ｆ
constexpr uint16_t kLetterSmallI = 0x8289;  // ｉ
constexpr uint16_t kLetterJ = 0x828a;       // ｊ
constexpr uint16_t kLetterL = 0x828c;       // ｌ
constexpr uint16_t kLetterR = 0x8292;       // ｒ
constexpr uint16_t kLetterT = 0x8294;       // ｔ
constexpr uint16_t kKatakanaA = 0x8341;     // ア

constexpr int kLineBytes = kCellsPerLine * 2;
// A marker stored among the cell widths. AccumulateCellWidths takes any width of exactly 100 for a
// line break, so no glyph advance may reach that value.
constexpr int kWidthLineBreak = 100;
constexpr int kWidthEmptyCell = 8;

uint16_t PairAt(const char* text) { return GlyphRasterizer::GetCharCode(text); }

bool IsClosingMark(uint16_t code) {
  switch (code) {
    case kComma: case kFullStop: case kQuestion: case kExclamation:
    case kRightParen: case kRightCorner: case kRightWhiteCorner:
      return true;
    default:
      return false;
  }
}

// The closing marks that stay at column 0 when a symbol-row character follows them.
bool StaysBeforeSymbol(uint16_t code) {
  return code == kComma || code == kFullStop || code == kQuestion || code == kExclamation || code == kRightCorner;
}

// True when the pair at `text` is a closing mark; never reads past a terminating zero.
bool ClosingMarkAt(const char* text) {
  return text[0] != 0 && text[1] != 0 && IsClosingMark(PairAt(text));
}

// Zero marks a free entry. The first free one takes the cell, and a point that finds the list full
// is dropped.
void AddWaitPoint(int cell) {
  for (int32_t& w : WaitCellList) {
    if (w == 0) {
      w = cell;
      return;
    }
  }
}

void ClearLayer(uint8_t* layer, int rows) {
  if (layer && rows > 0) std::memset(layer, 0, size_t(kGlyphLayerWidth) * rows * 3);
}

// The horizontal offset n of a glyph of box width `box` and the rows it is drawn higher.
int GridOffset(uint16_t code, int box, int font_height, int* raise) {
  // n is the spare width, and the caller shifts the glyph by half of it: a 20-pixel box in a
  // 24-pixel font gives 4, so 2 pixels to the right.
  int n = font_height - box;
  *raise = 0;
  if (n <= 12) {
    if (code == kHorizontalBar) *raise = 3;
    return n;
  }
  // Narrow glyphs are corrected one by one, and those not listed stay at the left edge. A left
  // corner bracket 8 pixels wide has n = 16 + 8 = 24 and is drawn 12 pixels in.
  switch (code) {
    case kLeftLenticular: n += 16; break;
    case kKatakanaA: break;
    case kLeftCorner: case kLeftWhiteCorner: n += 8; break;
    case kRightCorner: case kRightWhiteCorner: n -= 10; break;
    case kExclamation: case kLeftParen: case kRightParen: break;
    case kMiddleDot: n += 1; break;
    case kLetterI: case kLeftDoubleQuote: case kRightDoubleQuote: n += 3; break;
    case kDigitOne: n += 1; break;
    case kColon: n += 2; *raise = 2; break;
    case kLetterSmallI: case kLetterJ: case kLetterF: case kLetterL: case kLetterR: case kLetterT: n += 2; break;
    default: n = 0; break;
  }
  // Neither digit is listed above, so n is 0 here and becomes 14, a shift of 7 pixels.
  if (GetScreenWidth() == 800 && (code == kDigitTwo || code == kDigitSeven)) n += 14;
  return n;
}

// Copies a text into 26-cell lines: "/r" fills the line with spaces, place holders take their
// whole cells. With the closing-mark rule, a closing mark that would begin a line is left out.
void PrepareInto(char* out, const char* text, bool closing_rule) {
  std::memset(out, 0, kPreparedBytes);
  if (!text) return;
  // Room is kept for the terminating zero; output goes in whole pairs.
  constexpr int kLimit = kPreparedBytes - 2;
  int i = 0;
  // Writes a whole pair or nothing, so a full buffer never ends in half a character.
  auto put = [&](char a, char b) {
    if (i >= kLimit) return false;
    out[i++] = a;
    out[i++] = b;
    return true;
  };
  for (const char* p = text; p[0] != 0 && p[1] != 0 && i < kLimit;) {
    const char a = p[0], b = p[1];
    if (a == '/' && b == 'r') {
      while (i % kLineBytes != 0 && i < kLimit) out[i++] = ' ';
      p += 2;
      continue;
    }
    if (a == '-' || a == '+' || a == '*') {
      // The place holder and its "/s" pairs together fill 2, 3 or 4 cells, the same counts
      // RenderMessage adds. The two must be changed together.
      const int extra = a == '-' ? 1 : a == '+' ? 2 : 3;
      put(a, b);
      for (int k = 0; k < extra; ++k) put('/', 's');
      p += 2;
      continue;
    }
    const int at = i;
    put(a, b);
    // True when the pair just written took the last cell of a line, for example at = 50 of 52
    // bytes. Skipping the closing mark behind it matches RenderMessage, where such a mark hangs
    // and takes no cell.
    if (closing_rule && at != 0 && at % kLineBytes == kLineBytes - 2 && ClosingMarkAt(p + 2)) {
      p += 4;
      continue;
    }
    p += 2;
  }
}
}  // namespace

void AdvanceMessageHistory() {
  // The ranges overlap, hence memmove. The oldest record drops off the end, and record 0 is zeroed
  // for the next message.
  std::memmove(&MessageHistory[1], &MessageHistory[0], sizeof(MessageRecord) * kMessageBacklogEnd);
  std::memset(&MessageHistory[0], 0, sizeof(MessageRecord));
}

void ClearMessageHistory() { std::memset(MessageHistory, 0, sizeof MessageHistory); }

void SetMessageText(MessageRecord* record, const char* text) {
  // The text must not point into this record, since it is cleared before the copy. The last byte
  // stays zero, so a long text is cut but still ends.
  std::memset(record->Text, 0, sizeof record->Text);
  if (!text) return;
  const size_t n = strnlen(text, sizeof record->Text - 1);
  std::memcpy(record->Text, text, n);
}

bool SetTextLayout(bool wide) {
  CellsPerLine = kCellsPerLine;
  LinePitch = wide ? 32 : 24;
  return true;
}

// Works in place, so the text must be writable. Both forms are two bytes long, which keeps the
// length and the pair alignment.
void RewriteFullWidthSpaces(char* text) {
  if (!text) return;
  for (char* p = text; p[0] != 0 && p[1] != 0; p += 2) {
    if (PairAt(p) == kFullWidthSpace) {
      p[0] = '/';
      p[1] = 's';
    }
  }
}

// Returns the cell count reached, and changes the text through RewriteFullWidthSpaces. Values of
// prepare other than 0 and 1 leave the prepared buffers alone.
int RenderMessage(char* text, uint8_t* layer, bool clear, int /*unused*/, int prepare, int layer_rows) {
  if (!text) return 0;
  layer_rows = std::clamp(layer_rows, 0, kGlyphLayerHeight);
  RewriteFullWidthSpaces(text);
  if (clear) ClearLayer(layer, layer_rows);
  if (prepare == 0) PrepareMessageLines(text);
  else if (prepare == 1) PrepareMessageLinesAlt(text);

  GlyphRasterizer* raster = GetMessageRasterizer();
  std::unique_lock<std::mutex> guard;
  // Held until the return, because the current glyph belongs to the rasteriser and another
  // thread's request would replace it.
  if (raster) guard = std::unique_lock<std::mutex>(raster->Lock());
  const int font_height = MessageLogFont.Height;
  const int pitch = LinePitch;
  int c = 0;
  for (const char* p = text; p[0] != 0 && p[1] != 0; p += 2) {
    const char a = p[0], b = p[1];
    if (a == '/') {
      if (b == 'r') {
        // At the very start "/r" leaves a blank line. Later it moves to the next line start, so c
        // = 30 becomes 52, while a c already on a line start stays.
        if (c == 0) c = kCellsPerLine;
        else if (c % kCellsPerLine != 0) c = (c / kCellsPerLine + 1) * kCellsPerLine;
      } else if (b == 's') {
        c += 1;
      } else if (b == 'w') {
        AddWaitPoint(c);
      }
      continue;
    }
    // These codes only reserve cells; nothing is drawn for them and their second byte is not
    // looked at.
    if (a == '&' || a == '@') { c += 1; continue; }
    if (a == '-') { c += 2; continue; }
    if (a == '+') { c += 3; continue; }
    if (a == '*') { c += 4; continue; }

    const uint16_t code = PairAt(p);
    if (!raster || !raster->RasterizeGlyph(code)) {
      c += 1;
      continue;
    }
    const GlyphImage& glyph = raster->Glyph();
    int line = c / kCellsPerLine;
    const int column = c % kCellsPerLine;
    int raise = 0;
    int n = GridOffset(code, glyph.BoxWidth, font_height, &raise);
    int x_origin = column * pitch;
    // A closing mark that would begin a line hangs at the end of the one before.
    if (column == 0 && c != 0 && IsClosingMark(code) &&
        !(uint8_t(p[2]) == 0x81 && StaysBeforeSymbol(code))) {
      n -= 10;
      x_origin = kCellsPerLine * pitch;
      // At a line start this division gives the line before: c = 26 gives 0 and c = 52 gives 1.
      line = c / (kCellsPerLine + 1);
      // Cancels the increment below, so the hanging mark uses no cell and the next glyph still
      // begins the line.
      c -= 1;
    }
    const int x = x_origin + n / 2;
    // The ascent sets the baseline within the line, and the glyph's own origin tells how far its
    // top lies above that.
    const int y = raster->Ascent() - glyph.OriginY + line * pitch - raise;
    DrawGlyphLevels(layer, layer_rows, x, y, glyph);
    c += 1;
  }
  return c;
}

// Differs from RenderMessage in its cells: "/r" takes a single cell instead of filling the line,
// closing marks do not hang, and place holders get no special treatment.
int RenderMessageWithWidths(char* text, uint8_t* layer, bool clear, bool widths, int layer_rows) {
  if (!text) return 0;
  layer_rows = std::clamp(layer_rows, 0, kGlyphLayerHeight);
  RewriteFullWidthSpaces(text);
  if (clear) ClearLayer(layer, layer_rows);

  GlyphRasterizer* raster = GetMessageRasterizer();
  std::unique_lock<std::mutex> guard;
  if (raster) guard = std::unique_lock<std::mutex>(raster->Lock());
  const int font_height = MessageLogFont.Height;
  const int pitch = LinePitch;
  // Widths are stored only while the history cursor is at 0, so drawing an older page does not
  // overwrite those of the current message.
  const bool live = HistoryCursor == 0;
  int32_t* cell_widths = MessageHistory[0].CellWidths;
  auto store = [&](int cell, int32_t w) {
    if (cell >= 0 && cell < 256) cell_widths[cell] = w;
  };
  int c = 0;
  for (const char* p = text; p[0] != 0 && p[1] != 0; p += 2) {
    const char a = p[0], b = p[1];
    if (a == '/') {
      if (b == 'r') {
        // Stored even when widths is false, unlike the advances of spaces and glyphs.
        if (live) store(c, kWidthLineBreak);
        c += 1;
      } else if (b == 's') {
        if (widths && live) store(c, kWidthEmptyCell);
        c += 1;
      } else if (b == 'w') {
        AddWaitPoint(c);
      }
      continue;
    }
    const uint16_t code = PairAt(p);
    if (!raster || !raster->RasterizeGlyph(code)) {
      // The cell is counted but its width entry is not written, so it keeps the value it had.
      c += 1;
      continue;
    }
    const GlyphImage& glyph = raster->Glyph();
    int offset;
    if (widths) {
      // Box width plus a gap of 3, with corrections below. A left corner bracket 8 wide advances 8
      // + 3 + 14 = 25 and is drawn 12 pixels in.
      int advance = glyph.BoxWidth + 3;
      offset = 0;
      switch (code) {
        case kExclamation: advance += 4; offset = 6; break;
        case kLetterSmallI: advance += 1; offset = 2; break;
        case kLeftCorner: advance += 14; offset = 24; break;
        case kRightCorner: offset = 2; break;
        default: break;
      }
      if (live) store(c, advance);
    } else {
      offset = font_height - glyph.BoxWidth;
    }
    // Drawing stays on the fixed grid even with widths on; the advances are only recorded.
    const int x = (c % kCellsPerLine) * pitch + offset / 2;
    const int y = raster->Ascent() - glyph.OriginY + (c / kCellsPerLine) * pitch;
    DrawGlyphLevels(layer, layer_rows, x, y, glyph);
    c += 1;
  }
  return c;
}

void AccumulateCellWidths() {
  const int count = std::clamp(Rec(kRecText).SourceY, 0, 256);
  MessageRecord& m = MessageHistory[0];
  int32_t x = 0, line = 0;
  for (int i = 0; i < count; ++i) {
    const int32_t w = m.CellWidths[i];
    m.CellWidths[i] = x;
    m.CellLines[i] = line;
    if (w == kWidthLineBreak) {
      x = 0;
      line += 1;
    } else {
      x += w;
    }
  }
}

bool PrepareMessageLines(const char* text) {
  PrepareInto(PreparedLines, text, true);
  return true;
}

bool PrepareMessageLinesAlt(const char* text) {
  PrepareInto(PreparedLinesAlt, text, false);
  return true;
}

bool PrepareMessageSlot(const char* text, int slot) {
  // A slot out of range is refused before anything is written.
  if (slot < 0 || slot >= kPreparedSlotCount) return false;
  PrepareInto(PreparedSlots[slot], text, false);
  return true;
}

char* TakePreparedMessage(char* destination, size_t capacity) {
  if (!destination || capacity == 0) return destination;
  // One byte is kept for the zero, and the result points just past it, where a further text can
  // follow. With a capacity of 10, a 12-byte text gives 9 bytes and destination + 10.
  const size_t n = std::min(strnlen(PreparedLines, kPreparedBytes), capacity - 1);
  std::memcpy(destination, PreparedLines, n);
  destination[n] = 0;
  return destination + n + 1;
}

// Upper and lower case count separately: 'X' gives -18 but 'x' gives 3. Characters not listed give
// 0.
int GetGlyphXOffset(int character) {
  switch (character) {
    case '!': case 'i': return 9;
    case 'A': case 'O': case 'Q': case 'V': case 'W': case 'X': case 'Y': case 'w': return -18;
    case 'I': case 'x': return 3;
    case 'J': case 'j': return -6;
    case 'l': return 12;
    case 'm': return -21;
    case 'q': return -3;
    case 'r': return 6;
    default: return 0;
  }
}
