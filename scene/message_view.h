// The message window's text laid out again for a record on view: the history and its
// way back to the live page.
#pragma once

#include "scene/message_text.h"

// Lays the current choice text (record 0) out into GlyphMask; the cell count, at most 78.
int LayOutChoiceText();
// Lays a record out into GlyphMask: with its cell widths when its layout kind is set
// (written into record 0 only while the history cursor is 0), else plainly with the
// count capped at 78. The cell count.
int LayOutText(MessageRecord& record, bool widths);
// The name plate shows the record's name: its picture with the name window, else its
// cell of the name sheet (cell (0, 0) when plain_cell).
void ShowNameOf(const MessageRecord& record, bool plain_cell);
// Every pixel of GlyphBuffer takes the colour (blue, green, red as stored).
void FillGlyphColor(const uint8_t color[3]);
// The same from a script's red, green and blue (each taken as its low byte).
void FillGlyphColorRgb(int32_t r, int32_t g, int32_t b);
// LayerImage0 copied back from NextBackGroundBuffer, where entering the history saved it.
void RestoreLayerImage();
