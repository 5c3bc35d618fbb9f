/*
 * Renders short texts into a pixel layer with a made-up font and checks where one marked glyph
 * lands, how many cells the text takes, and what the preparing functions and the message history
 * store. UseGrid builds the font for a screen width and hands it to the message renderer; Render
 * draws into layer_; FindPixels then looks for the marked glyph's grey value. The renderer, the
 * layout and the history are global, so the fixture saves and restores what it replaces. A last
 * test does a rough check with an installed font, where exact pixels cannot be known.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "platform/glyph_source.h"
#include "platform/text.h"
#include "scene/glyph_raster.h"
#include "scene/message_font.h"
#include "scene/message_text.h"
#include "scene/transition.h"
#include "tests/engine_reset.h"

namespace {
// Packs the two Shift_JIS bytes with the lead byte high, so 8A BF becomes 0x8ABF. The casts to
// uint8_t prevent sign extension of bytes above 0x7F. Text that is not exactly one two-byte
// character gives 0.
uint16_t Code(const char* utf8) {
  const std::string s = Sjis(utf8);
  return s.size() == 2 ? uint16_t(uint8_t(s[0]) << 8 | uint8_t(s[1])) : 0;
}

std::string Repeat(const char* utf8, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += utf8;
  return out;
}

struct Box {
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;  // inclusive; -1 when nothing matched
  // Comparing with a default Box is how the tests state that nothing was drawn.
  bool operator==(const Box&) const = default;
};

// The bounding box of the layer pixels whose three bytes all equal `value`.
Box FindPixels(const std::vector<uint8_t>& layer, uint8_t value) {
  Box b;
  for (int y = 0; y < kGlyphLayerHeight; ++y)
    for (int x = 0; x < kGlyphLayerWidth; ++x) {
      // The layer has three bytes per pixel and no padding between rows.
      const uint8_t* p = &layer[(size_t(y) * kGlyphLayerWidth + x) * 3];
      if (p[0] != value || p[1] != value || p[2] != value) continue;
      if (b.x0 < 0 || x < b.x0) b.x0 = x;
      if (b.y0 < 0 || y < b.y0) b.y0 = y;
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  return b;
}

// Exact glyph boxes: every wide glyph is 20 px wide, every narrow one 6; the top of each box
// is 16 rows above a baseline 20 rows below the line top, so a glyph's top row is 4 + line * pitch.
// The glyph under test is drawn at level 4 (layer value 64), all others at 16 (255).
constexpr int kAscent = 20;
constexpr int kOriginY = 16;
constexpr int kWide = 20;
constexpr int kNarrow = 6;
constexpr uint8_t kMarked = 64;

// Only the characters of these two lists get an image in the made-up font. This list also decides
// which width the layout test expects, so a new marked character has to be added to the right one.
const char* const kNarrowGlyphs[] = {"【", "ア", "「", "『", "」", "』", "！", "（", "）", "・", "Ｉ", "“", "”",
                                     "１", "：", "ｉ", "ｊ", "ｆ", "ｌ", "ｒ", "ｔ", "ａ", "２", "７", "、", "。", "？"};
const char* const kWideGlyphs[] = {"漢", "字", "―", "あ"};

// Shared by all suites named below through aliases, which give the tests separate suite names
// without separate set-up code.
class TxtFixture : public testing::Test {
 protected:
  void SetUp() override {
    // Read before the engine reset, so that TearDown can give back what was there before the test.
    saved_width_ = ScreenWidth;
    saved_font_ = MessageLogFont;
    ResetEngineForTest();
    UseGrid(1024);
    layer_.assign(GlyphBufferSize(), 0);
  }
  void TearDown() override {
    // Replacing also drops the test's own rasterizer together with its glyph source.
    ReplaceMessageRasterizer(std::move(saved_rasterizer_));
    ScreenWidth = saved_width_;
    MessageLogFont = saved_font_;
    ResetEngineForTest();
    SetTextLayout(ScreenWidth != 640);
  }

  // The synthetic font at a screen width, with `marked` drawn at level 4.
  void UseGrid(int width, const char* marked = nullptr) {
    ScreenWidth = width;
    // A width of 640 has its own layout with a line pitch of 24 and a font height of 20; the other
    // widths use 32 and 24.
    SetTextLayout(width != 640);
    MessageLogFont.Height = width == 640 ? 20 : 24;
    auto source = std::make_unique<FixedGlyphSource>(kAscent);
    // The source is about to be moved into the rasterizer. This bare pointer is good only until
    // the rasterizer is replaced, so call UseGrid again before relying on it after that.
    source_ = source.get();
    // With nothing marked this is 0, which equals no listed glyph's code, so all are drawn at
    // level 16.
    const uint16_t mark = marked ? Code(marked) : 0;
    for (const char* g : kNarrowGlyphs)
      source->SetGlyph(Code(g), FixedGlyphSource::SolidGlyph(kNarrow, 12, 0, kOriginY, Code(g) == mark ? 4 : 16));
    for (const char* g : kWideGlyphs)
      source->SetGlyph(Code(g), FixedGlyphSource::SolidGlyph(kWide, 12, 0, kOriginY, Code(g) == mark ? 4 : 16));
    auto rasterizer = std::make_unique<GlyphRasterizer>();
    rasterizer->SelectGlyphFont(std::move(source));
    auto old = ReplaceMessageRasterizer(std::move(rasterizer));
    // Only the first rasterizer taken out comes from outside the test. Later calls take out the
    // test's own, and saving one of those would lose the original.
    if (!had_rasterizer_) {
      saved_rasterizer_ = std::move(old);
      had_rasterizer_ = true;
    }
  }

  int Render(std::string* sjis, bool clear = true, int prepare = 0) {
    // The renderer gets the caller's own buffer because it may rewrite the text in place.
    return RenderMessage(sjis->data(), layer_.data(), clear, 0, prepare);
  }

  std::vector<uint8_t> layer_;
  FixedGlyphSource* source_ = nullptr;

 private:
  int32_t saved_width_ = 0;
  MessageFontRecord saved_font_{};
  std::unique_ptr<GlyphRasterizer> saved_rasterizer_;
  bool had_rasterizer_ = false;
};

using TxtLayout = TxtFixture;
using TxtWidths = TxtFixture;
using TxtPrepare = TxtFixture;
using TxtHistory = TxtFixture;
using TxtGlyph = TxtFixture;
}  // namespace

// Where the marked glyph lands, and how many cells the text takes.
TEST_F(TxtLayout, ExamplesOnTheGrid) {
  const std::string row = Repeat("漢", 26);  // one full line
  // Cell c of a line begins at c times the pitch, and a wide glyph adds 2 at height 24: after
  // "+a", which takes three cells, x is 3 * 32 + 2 = 98. Repeated line ends, or one straight after
  // a full line, move on by a single line and leave no blank one.
  struct Case {
    int width;
    std::string text;
    const char* marked;
    int x, y;  // top-left of the marked glyph; -1: not drawn
    // Counts the cells skipped by a line end and those taken by codes, also when the glyph itself
    // falls outside the layer.
    int cells;
  } cases[] = {
      // Wide glyphs are centred: (24 - 20) / 2.
      {1024, "字", "字", 2, 4, 1},
      {640, "字", "字", 0, 4, 1},
      // Line ends.
      {1024, "漢/r字", "字", 2, 36, 27},
      {1024, "/r字", "字", 2, 36, 27},
      {1024, row + "/r字", "字", 2, 36, 27},
      {1024, "漢/r/r字", "字", 2, 36, 27},
      {1024, "/r/r/r字", "字", 2, 36, 27},
      {640, "漢/r字", "字", 0, 28, 27},
      // Codes.
      {1024, "/s字", "字", 34, 4, 2},
      {1024, "&a字", "字", 34, 4, 2},
      {1024, "@a字", "字", 34, 4, 2},
      {1024, "-a字", "字", 66, 4, 3},
      {1024, "+a字", "字", 98, 4, 4},
      {1024, "*a字", "字", 130, 4, 5},
      {1024, "/w字", "字", 2, 4, 1},
      {1024, "/x字", "字", 2, 4, 1},
      {1024, "~a字", "字", 34, 4, 2},  // "~" and its letter take a cell and draw no glyph
      {1024, "　字", "字", 34, 4, 2},
      // Narrow glyphs (24 - 6 = 18).
      {1024, "【", "【", 17, 4, 1},
      {1024, "ア", "ア", 9, 4, 1},
      {1024, "「", "「", 13, 4, 1},
      {1024, "『", "『", 13, 4, 1},
      {1024, "漢」", "」", 36, 4, 2},
      {1024, "漢』", "』", 36, 4, 2},
      {1024, "漢！", "！", 41, 4, 2},
      {1024, "（", "（", 9, 4, 1},
      {1024, "・", "・", 9, 4, 1},
      {1024, "Ｉ", "Ｉ", 10, 4, 1},
      {1024, "“", "“", 10, 4, 1},
      {1024, "１", "１", 9, 4, 1},
      {1024, "：", "：", 10, 2, 1},  // two rows higher
      {1024, "ｔ", "ｔ", 10, 4, 1},
      {1024, "漢ａ", "ａ", 32, 4, 2},  // any other narrow glyph sits at the cell's edge
      {1024, "２", "２", 0, 4, 1},
      {800, "２", "２", 7, 4, 1},
      {800, "７", "７", 7, 4, 1},
      {640, "「", "「", 11, 4, 1},  // font height 20: (14 + 8) / 2
      {1024, "―", "―", 2, 1, 1},  // a wide bar three rows higher
      {1024, Repeat("漢", 25) + "字", "字", 25 * 32 + 2, 4, 26},  // the last cell of a line
      // A closing mark that would begin a line hangs past column 25 of the line before, in
      // the double-width last cell: 26 * 32 + (0 - 10) / 2.
      {1024, row + "。字", "。", 827, 4, 27},
      {1024, row + "。字", "字", 2, 36, 27},
      {1024, row + row + "、", "、", 827, 36, 52},
      {1024, row + "」", "」", 831, 4, 26},  // (18 - 10 - 10) / 2
      {640, row + "。", "。", 26 * 24 - 5, 4, 26},
      // ... but not before a symbol-row character, except for "）" and "』".
      {1024, row + "。」", "。", 0, 36, 28},
      {1024, row + "。」", "」", 36, 36, 28},
      {1024, row + "）【", "）", 836, 4, 27},
      {1024, row + "』【", "』", 831, 4, 27},
      // The first cell of the text has no line before it.
      {1024, "。字", "。", 0, 4, 2},
      {1024, "。字", "字", 34, 4, 2},
      // Beyond the layer: line 5 at a pitch of 32 starts below row 159; at 24 it is still in.
      {1024, Repeat("/s", 130) + "字", "字", -1, -1, 131},
      {640, Repeat("/s", 130) + "字", "字", 0, 124, 131},
  };
  auto narrow = [](const char* g) {
    // Compares the characters, since equal literals in the two tables need not share an address.
    for (const char* n : kNarrowGlyphs)
      if (std::strcmp(n, g) == 0) return true;
    return false;
  };
  for (Case& c : cases) {
    // Built anew for each case, because both the width and the marked glyph can change.
    UseGrid(c.width, c.marked);
    std::string text = Sjis(c.text);
    const int cells = Render(&text);
    const Box got = FindPixels(layer_, kMarked);
    SCOPED_TRACE(c.width);
    // The long rows differ only near their end, so the trace shows their last 12 bytes.
    SCOPED_TRACE(c.text.size() > 60 ? c.text.substr(c.text.size() - 12) : c.text);
    EXPECT_EQ(cells, c.cells);
    EXPECT_EQ(got.x0, c.x);
    EXPECT_EQ(got.y0, c.y);
    // Without a match the corners are all -1 and the size would come out as 1 by 1.
    if (c.x >= 0) {
      EXPECT_EQ(got.x1 - got.x0 + 1, narrow(c.marked) ? kNarrow : kWide);
      EXPECT_EQ(got.y1 - got.y0 + 1, 12);
    }
  }
}

TEST_F(TxtLayout, FullWidthSpaceIsRewrittenInTheCallersText) {
  std::string text = Sjis("あ　い");
  Render(&text);
  // The full-width space has two bytes, as has "/s", so it can be replaced without moving the
  // rest. Bytes 2 and 3 follow the two bytes of "あ".
  EXPECT_EQ(text.substr(2, 2), "/s");
}

TEST_F(TxtLayout, WaitPointsKeepTheirCellsUpToTen) {
  // Twelve wait points stand after cells 1 to 12. The list holds the first ten and drops the
  // others, while the cell count goes on to 12.
  std::string text = Sjis("漢/w字/w") + Repeat("/s/w", 10);
  EXPECT_EQ(Render(&text), 12);
  const int32_t want[kWaitCellCount] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (int i = 0; i < kWaitCellCount; ++i) EXPECT_EQ(WaitCellList[i], want[i]) << i;
}

TEST_F(TxtLayout, ClearAndKeep) {
  // The 7 is a value the renderer does not produce here, so every byte it leaves alone can be
  // recognised.
  std::memset(layer_.data(), 7, layer_.size());
  std::string empty;
  Render(&empty, false);
  EXPECT_EQ(layer_[0], 7);
  Render(&empty, true);
  EXPECT_EQ(layer_[0], 0);
  EXPECT_EQ(layer_[size_t(kGlyphLayerWidth) * kGlyphLayerHeight * 3 - 1], 0);
  EXPECT_EQ(layer_[size_t(kGlyphLayerWidth) * kGlyphLayerHeight * 3], 7);  // the spare bytes
}

// Texts that end inside a pair never read past their end (the sanitizer build checks the reads).
TEST_F(TxtLayout, TextsEndingInsideAPair) {
  for (const std::string& tail : {std::string("a"), std::string("\x88"), std::string("/"), std::string("-")}) {
    std::string text = Sjis("漢") + tail;
    // The copy is exactly as long as the text and its zero, so a read one byte too far leaves the
    // allocation and the sanitizer can report it.
    std::vector<char> exact(text.begin(), text.end());
    exact.push_back(0);
    // The single byte at the end takes no cell, and it is left out of the prepared lines as well.
    EXPECT_EQ(RenderMessage(exact.data(), layer_.data(), true, 0, 0), 1);
    EXPECT_EQ(RenderMessageWithWidths(exact.data(), layer_.data(), true, true), 1);
    PrepareMessageLines(exact.data());
    EXPECT_EQ(std::string(PreparedLines), Sjis("漢"));
  }
}

TEST_F(TxtLayout, ShorterLayersAreClipped) {
  // Room for 24 rows only. The second line begins at row 32, so its glyph must be left out, yet it
  // still counts as a cell.
  std::vector<uint8_t> strip(size_t(kGlyphLayerWidth) * 24 * 3, 9);
  std::string text = Sjis("漢/r字");
  EXPECT_EQ(RenderMessage(text.data(), strip.data(), true, 0, 3, 24), 27);
  EXPECT_EQ(strip[(size_t(4) * kGlyphLayerWidth + 2) * 3], 255);
}

TEST_F(TxtGlyph, CoverageLevelsMapOntoTheLayer) {
  // Levels 1 to 15 give 16 times the level, except 8, which gives 160 as level 10 does; 16 gives
  // 255. Level 0 expects the old 7, because an empty pixel is not written.
  const uint8_t want[17] = {7, 16, 32, 48, 64, 80, 96, 112, 160, 144, 160, 176, 192, 208, 224, 240, 255};
  GlyphImage ramp = FixedGlyphSource::SolidGlyph(17, 1, 0, kOriginY, 0);
  // One row of 17 pixels carries each level once, so pixel v of the glyph shows what level v turns
  // into.
  for (int v = 0; v <= 16; ++v) ramp.Levels[v] = uint8_t(v);
  auto source = std::make_unique<FixedGlyphSource>(kAscent);
  source->SetGlyph(Code("漢"), ramp);
  auto rasterizer = std::make_unique<GlyphRasterizer>();
  rasterizer->SelectGlyphFont(std::move(source));
  ReplaceMessageRasterizer(std::move(rasterizer));
  std::memset(layer_.data(), 7, layer_.size());
  std::string text = Sjis("漢");
  // The layer is not cleared, or the pixel of level 0 would be 0 whether it was written or not.
  Render(&text, false, 3);
  // A 17-pixel box at font height 24 is wide: x = (24 - 17) / 2 = 3.
  for (int v = 0; v <= 16; ++v) {
    const uint8_t* p = &layer_[(size_t(4) * kGlyphLayerWidth + 3 + v) * 3];
    EXPECT_EQ(p[0], want[v]) << v;
    EXPECT_EQ(p[1], want[v]) << v;
    EXPECT_EQ(p[2], want[v]) << v;
  }
  // The table itself holds 0 for level 0; leaving the background alone is up to the drawing.
  for (int v = 0; v <= 16; ++v) EXPECT_EQ(kGlyphCoverage[v], v == 0 ? 0 : want[v]);
}

TEST_F(TxtGlyph, GlyphsAreRasterisedOnce) {
  std::string text = Sjis("漢字漢字");
  Render(&text);
  std::string again = Sjis("漢字");
  Render(&again);
  // Each character occurs three times over two calls, so one rendering shows that the glyphs are
  // kept between messages.
  EXPECT_EQ(source_->RenderCount(Code("漢")), 1);
  EXPECT_EQ(source_->RenderCount(Code("字")), 1);
}

TEST_F(TxtGlyph, WithoutAFontTheCellsAreStillCounted) {
  ReplaceMessageRasterizer(nullptr);
  std::string text = Sjis("漢字/r字");
  // Layout does not depend on a font: the line end still fills up to cell 26, and one more cell
  // follows.
  EXPECT_EQ(Render(&text), 27);
  EXPECT_EQ(FindPixels(layer_, 255), Box{});
}

TEST_F(TxtGlyph, EmptyOutlineTakesItsCell) {
  auto source = std::make_unique<FixedGlyphSource>(kAscent);
  source->SetGlyph(Code("字"), FixedGlyphSource::SolidGlyph(kWide, 12, 0, kOriginY, 4));
  // An image without pixels, unlike a character for which the font has no glyph at all.
  source->SetGlyph(Code("あ"), GlyphImage{});
  auto rasterizer = std::make_unique<GlyphRasterizer>();
  rasterizer->SelectGlyphFont(std::move(source));
  ReplaceMessageRasterizer(std::move(rasterizer));
  std::string text = Sjis("あ字");
  EXPECT_EQ(Render(&text), 2);
  // "字" is in cell 1 at 32 + 2 = 34, so the empty glyph before it took a full cell.
  EXPECT_EQ(FindPixels(layer_, kMarked), (Box{34, 4, 34 + kWide - 1, 15}));
  EXPECT_EQ(FindPixels(layer_, 255), Box{});
}

TEST_F(TxtGlyph, PictureFontOffsets) {
  const std::pair<char, int> cases[] = {{'!', 9},  {'i', 9},  {'A', -18}, {'O', -18}, {'Q', -18}, {'V', -18},
                                        {'W', -18}, {'X', -18}, {'Y', -18}, {'w', -18}, {'I', 3},   {'x', 3},
                                        {'J', -6}, {'j', -6}, {'l', 12},  {'m', -21},  {'q', -3},  {'r', 6},
                                        {'a', 0},  {'0', 0},  {'~', 0}};
  for (auto [c, want] : cases) EXPECT_EQ(GetGlyphXOffset(c), want) << c;
}

TEST_F(TxtWidths, AdvancesLinesAndPositions) {
  std::memset(&MessageHistory[0], 0, sizeof(MessageRecord));
  UseGrid(1024, "！");
  // Cell widths are recorded only for the live message, at cursor 0; the next test sets 2 and
  // expects none.
  HistoryCursor = 0;
  std::string text = Sjis("漢/r字/s！「」ｉ");
  EXPECT_EQ(RenderMessageWithWidths(text.data(), layer_.data(), true, true), 8);
  // A wide glyph takes 20 + 3. The line end is recorded as 100 and "/s" as 8. Narrow glyphs take 6
  // + 3 plus an extra of their own: 4 for "！", 14 for "「", 0 for "」" and 1 for "ｉ". A line end is
  // one cell here and is not filled up to 26.
  const int32_t widths[8] = {23, 100, 23, 8, 6 + 3 + 4, 6 + 3 + 14, 6 + 3, 6 + 3 + 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(MessageHistory[0].CellWidths[i], widths[i]) << i;
  // The glyphs stay on the grid: "！" in cell 4 at offset 6 / 2.
  EXPECT_EQ(FindPixels(layer_, kMarked), (Box{4 * 32 + 3, 4, 4 * 32 + 3 + kNarrow - 1, 15}));

  // Tells AccumulateCellWidths how many cells the message has.
  TransitionTable[6].SourceY = 8;
  AccumulateCellWidths();
  const int32_t xs[8] = {0, 23, 0, 23, 31, 44, 67, 76};
  const int32_t lines[8] = {0, 0, 1, 1, 1, 1, 1, 1};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(MessageHistory[0].CellWidths[i], xs[i]) << i;
    EXPECT_EQ(MessageHistory[0].CellLines[i], lines[i]) << i;
  }
  TransitionTable[6].SourceY = 0;
}

TEST_F(TxtWidths, CentredWithoutWidthsAndQuietOffTheLiveMessage) {
  std::memset(&MessageHistory[0], 0, sizeof(MessageRecord));
  UseGrid(1024, "字");
  HistoryCursor = 2;
  std::string text = Sjis("&a字/r");
  // "&a" takes one cell and the line end another, which makes three with "字".
  EXPECT_EQ(RenderMessageWithWidths(text.data(), layer_.data(), true, true), 3);
  // "&a" is drawn as a glyph here, so "字" is in cell 1.
  EXPECT_EQ(FindPixels(layer_, kMarked).x0, 32);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(MessageHistory[0].CellWidths[i], 0) << i;

  HistoryCursor = 0;
  std::string plain = Sjis("字/s/r");
  EXPECT_EQ(RenderMessageWithWidths(plain.data(), layer_.data(), true, false), 3);
  // Without widths the glyph is centred at 2, where it would otherwise begin at the cell's edge.
  EXPECT_EQ(FindPixels(layer_, kMarked).x0, 2);
  EXPECT_EQ(MessageHistory[0].CellWidths[0], 0);
  EXPECT_EQ(MessageHistory[0].CellWidths[1], 0);
  // The mark of a line end is recorded even when the widths are not asked for, so the lines can
  // still be told apart.
  EXPECT_EQ(MessageHistory[0].CellWidths[2], 100);
}

TEST_F(TxtPrepare, LinesAndPlaceHolders) {
  const std::string row = Repeat("漢", 26);
  // A line end after one character leaves 25 cells of two bytes to fill, which makes 50 spaces.
  const std::string spaces50(50, ' ');
  struct Case {
    // Codes that take more than one cell are followed by "/s" as place holders: "-a" takes two
    // cells and gets one, "+b" gets two and "*c" gets three. This keeps two bytes for each cell.
    std::string text;
    std::string lines;  // PreparedLines
    std::string alt;    // PreparedLinesAlt and the slots
  } cases[] = {
      {"漢/r字", "漢" + spaces50 + "字", "漢" + spaces50 + "字"},
      {"/r字", "字", "字"},
      {row + "/r字", row + "字", row + "字"},
      {"-a+b*c", "-a/s+b/s/s*c/s/s/s", "-a/s+b/s/s*c/s/s/s"},
      {"漢/s/w&a@b~c", "漢/s/w&a@b~c", "漢/s/w&a@b~c"},
      // A closing mark after the last cell of a line is left out of the main lines only.
      {Repeat("漢", 25) + "字。あ", Repeat("漢", 25) + "字あ", Repeat("漢", 25) + "字。あ"},
      {Repeat("漢", 25) + "字）", Repeat("漢", 25) + "字", Repeat("漢", 25) + "字）"},
      {"漢。", "漢。", "漢。"},
      {Repeat("漢", 24) + "字。", Repeat("漢", 24) + "字。", Repeat("漢", 24) + "字。"},
  };
  for (const Case& c : cases) {
    const std::string text = Sjis(c.text);
    PrepareMessageLines(text.c_str());
    PrepareMessageLinesAlt(text.c_str());
    PrepareMessageSlot(text.c_str(), 5);
    EXPECT_EQ(std::string(PreparedLines), Sjis(c.lines)) << c.text;
    EXPECT_EQ(std::string(PreparedLinesAlt), Sjis(c.alt)) << c.text;
    // A slot is filled by the same rules as the alternative lines, so both are compared with one
    // expected text.
    EXPECT_EQ(std::string(PreparedSlots[5]), Sjis(c.alt)) << c.text;
  }
}

TEST_F(TxtPrepare, BuffersAndSlots) {
  // Lines filled with spaces run past 512 bytes: the output stops at the buffer, ended by a zero.
  const std::string text = Sjis(Repeat("字/r", 20));
  PrepareMessageLines(text.c_str());
  // The text ends two bytes before the end of the buffer: one byte is needed for the zero, and a
  // two-byte unit no longer fits into the other.
  EXPECT_EQ(strnlen(PreparedLines, kPreparedBytes), size_t(kPreparedBytes - 2));
  EXPECT_EQ(PreparedLines[kPreparedBytes - 1], 0);

  // The filler shows any write outside the requested slot; the two numbers refused next lie just
  // outside the valid range.
  std::memset(PreparedSlots, 'x', sizeof PreparedSlots);
  EXPECT_FALSE(PrepareMessageSlot(text.c_str(), -1));
  EXPECT_FALSE(PrepareMessageSlot(text.c_str(), kPreparedSlotCount));
  EXPECT_TRUE(PrepareMessageSlot("ab", 31));
  EXPECT_STREQ(PreparedSlots[31], "ab");
  EXPECT_EQ(PreparedSlots[31][kPreparedBytes - 1], 0);
  EXPECT_EQ(PreparedSlots[31][kPreparedBytes], 'x');  // the slot's last 12 bytes are not used
  EXPECT_EQ(PreparedSlots[30][0], 'x');

  // RenderMessage prepares the main or the alternative lines, or neither.
  std::string msg = Sjis("漢/r字");
  // Both buffers are emptied first, so any text found later was put there by the Render call
  // before the check.
  PrepareMessageLines("");
  PrepareMessageLinesAlt("");
  Render(&msg, true, 3);
  EXPECT_STREQ(PreparedLines, "");
  Render(&msg, true, 1);
  EXPECT_STREQ(PreparedLines, "");
  EXPECT_EQ(std::string(PreparedLinesAlt), Sjis("漢" + std::string(50, ' ') + "字"));
  Render(&msg, true, 0);
  // The two versions differ only in closing marks at a line end, and this text has none.
  EXPECT_EQ(std::string(PreparedLines), std::string(PreparedLinesAlt));

  char out[16];
  std::memset(out, 'x', sizeof out);
  PrepareMessageLines("abcdef");
  // The result points behind the terminating zero, so six characters give out + 7.
  EXPECT_EQ(TakePreparedMessage(out, sizeof out), out + 7);
  EXPECT_STREQ(out, "abcdef");
  // With room for 4 bytes the text is cut to three characters, because the zero has to fit as
  // well.
  EXPECT_EQ(TakePreparedMessage(out, 4), out + 4);
  EXPECT_STREQ(out, "abc");
}

TEST_F(TxtHistory, AdvanceAndClear) {
  for (int i = 0; i < kMessageHistorySize; ++i) {
    std::memset(&MessageHistory[i], 0, sizeof(MessageRecord));
    // Each record carries its own number in three places, the name, a late array element and the
    // text, so a record that was moved only in part would be noticed.
    MessageHistory[i].NameIndex = i;
    MessageHistory[i].CellLines[255] = i;
    SetMessageText(&MessageHistory[i], std::to_string(i).c_str());
  }
  AdvanceMessageHistory();
  EXPECT_EQ(MessageHistory[0].NameIndex, 0);
  EXPECT_EQ(MessageHistory[0].Text[0], 0);
  EXPECT_EQ(MessageHistory[0].CellLines[255], 0);
  // Records move up by one as far as kMessageBacklogEnd. The last one in that range is
  // overwritten, and those behind it keep their place.
  for (int i = 1; i <= kMessageBacklogEnd; ++i) {
    EXPECT_EQ(MessageHistory[i].NameIndex, i - 1) << i;
    EXPECT_EQ(MessageHistory[i].CellLines[255], i - 1) << i;
    EXPECT_EQ(std::string(MessageHistory[i].Text), std::to_string(i - 1)) << i;
  }
  for (int i = kMessageBacklogEnd + 1; i < kMessageHistorySize; ++i) EXPECT_EQ(MessageHistory[i].NameIndex, i) << i;

  ClearMessageHistory();
  const MessageRecord zero{};
  for (int i = 0; i < kMessageHistorySize; ++i) EXPECT_EQ(std::memcmp(&MessageHistory[i], &zero, sizeof zero), 0) << i;

  const std::string long_text(600, 'a');
  SetMessageText(&MessageHistory[0], long_text.c_str());
  // 600 characters are cut to 511, which leaves the last byte for the zero.
  EXPECT_EQ(strnlen(MessageHistory[0].Text, sizeof MessageHistory[0].Text), size_t(511));
  ClearMessageHistory();
}

// The real font: whatever Japanese face fontconfig offers for the message font's name.
TEST(TxtFont, RealFontSmoke) {
  const FontChoice choice = ChooseFont("ＭＳ ゴシック");
  // The face depends on the machine, so the sizes below are checked as ranges, and the test is
  // skipped where no suitable font exists.
  if (!choice.japanese) GTEST_SKIP() << "no Japanese font installed";
  auto source = OpenFontGlyphSource("ＭＳ ゴシック", 24);
  ASSERT_NE(source, nullptr);
  EXPECT_GE(source->Ascent(), 18);
  EXPECT_LE(source->Ascent(), 23);
  GlyphImage kan;
  ASSERT_TRUE(source->RenderGlyph(Code("漢"), &kan));
  EXPECT_GE(kan.BoxWidth, 16);
  EXPECT_LE(kan.BoxWidth, 24);
  EXPECT_EQ(kan.Stride % 4, 0);
  EXPECT_GT(kan.OriginY, 0);
  int top = 0;
  for (uint8_t v : kan.Levels) top = std::max<int>(top, v);
  // Some pixel of the glyph must reach 16, the highest coverage level, so the levels use their
  // full scale.
  EXPECT_EQ(top, 16);
  GlyphImage comma;
  ASSERT_TRUE(source->RenderGlyph(Code("、"), &comma));
  EXPECT_GT(24 - comma.BoxWidth, 12);  // a narrow glyph
  GlyphImage none;
  // Both bytes are ASCII, so the pair is not a double-byte character. The next code is "~a", which
  // likewise has no glyph.
  EXPECT_FALSE(source->RenderGlyph(0x4142, &none));  // two single-byte characters
  EXPECT_FALSE(source->RenderGlyph(0x7e61, &none));

  const int32_t saved_width = ScreenWidth;
  const MessageFontRecord saved_font = MessageLogFont;
  // Takes the current rasterizer out for the duration, so that the loop creates and destroys only
  // its own.
  auto saved = ReplaceMessageRasterizer(nullptr);
  for (int width : {640, 800, 1024}) {
    ScreenWidth = width;
    ASSERT_TRUE(CreateMessageFont());
    EXPECT_EQ(MessageLogFont.Height, width == 640 ? 20 : 24);
    EXPECT_EQ(LinePitch, width == 640 ? 24 : 32);
    ASSERT_NE(GetMessageRasterizer(), nullptr);
    std::vector<uint8_t> layer(GlyphBufferSize(), 0);
    std::string text = Sjis("漢字です。/r　あ");
    // Five characters, the line end up to cell 26, then a full-width space and "あ": 28 cells.
    EXPECT_EQ(RenderMessage(text.data(), layer.data(), true, 0, 3), 28);
    // Ink in the first cell, and in the second line's second cell.
    auto ink = [&](int cx, int cy) {
      // Counts the non-zero pixels in one cell of the grid. The first byte of a pixel is enough,
      // since all three are written alike.
      int n = 0;
      for (int y = cy; y < cy + LinePitch; ++y)
        for (int x = cx; x < cx + LinePitch; ++x) n += layer[(size_t(y) * kGlyphLayerWidth + x) * 3] != 0;
      return n;
    };
    EXPECT_GT(ink(0, 0), 20) << width;
    // The second line begins with the full-width space, so its first cell must stay empty while
    // the next one has ink.
    EXPECT_EQ(ink(0, LinePitch), 0) << width;
    EXPECT_GT(ink(LinePitch, LinePitch), 20) << width;
    DestroyMessageFont();
    EXPECT_EQ(GetMessageRasterizer(), nullptr);
  }
  ReplaceMessageRasterizer(std::move(saved));
  ScreenWidth = saved_width;
  MessageLogFont = saved_font;
  // The layout follows from the width and has to be set again after the loop has changed it.
  SetTextLayout(ScreenWidth != 640);
}
