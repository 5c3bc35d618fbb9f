// Message records, the message history and the layout of message text on the cell grid.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include "state/message.h"

#include "core/screen_buffers.h"

// Records 0..133 move up by one (record 134's old content is lost) and record 0 is cleared.
void AdvanceMessageHistory();
// All 140 records cleared.
void ClearMessageHistory();
// Copies a text into a record, cut to fit with its terminating zero.
void SetMessageText(MessageRecord* record, const char* text);

bool SetTextLayout(bool wide);

// The text copied into 26-cell lines of 52 bytes, zero-filled behind.
constexpr int kPreparedBytes = 512;
constexpr int kPreparedSlotCount = 32;
constexpr int kPreparedSlotStride = 524;
inline char PreparedLines[kPreparedBytes] = {};
inline char PreparedLinesAlt[kPreparedBytes] = {};
inline char PreparedSlots[kPreparedSlotCount][kPreparedSlotStride] = {};

// Lays a message out on the grid and draws its glyphs into an 880-pixel-wide coverage layer
// (such as GlyphMask) of `layer_rows` rows. The text's full-width spaces are rewritten as "/s"
// in place. clear: the layer's rows are zeroed first. prepare 0: PrepareMessageLines first,
// 1: PrepareMessageLinesAlt, other: none. Returns the number of cells laid out.
int RenderMessage(char* text, uint8_t* layer, bool clear, int unused, int prepare,
                  int layer_rows = kGlyphLayerHeight);
// The per-cell-width variant for records whose layout kind is set. With widths, while the
// history cursor is 0, the advance of each cell goes into MessageHistory[0].CellWidths.
int RenderMessageWithWidths(char* text, uint8_t* layer, bool clear, bool widths,
                            int layer_rows = kGlyphLayerHeight);
// Turns the widths of MessageHistory[0] into x positions and line numbers over the revealed
// cells of the message-text record.
void AccumulateCellWidths();

bool PrepareMessageLines(const char* text);
bool PrepareMessageLinesAlt(const char* text);
// False (nothing done) for a slot outside 0..31.
bool PrepareMessageSlot(const char* text, int slot);
// Copies PreparedLines up to and including its zero into `destination`, cut to `capacity`
// bytes with the zero; returns the address just past that zero.
char* TakePreparedMessage(char* destination, size_t capacity = kPreparedBytes);

// The x adjustment of a picture-font glyph named by the character after "~".
int GetGlyphXOffset(int character);

// Full-width spaces rewritten as "/s" in place.
void RewriteFullWidthSpaces(char* text);
