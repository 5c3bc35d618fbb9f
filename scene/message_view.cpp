/*
 * Lays a stored message record out again for display: its text becomes coverage in GlyphMask, the
 * text colour goes separately into GlyphBuffer, and the name goes to the name window or the name
 * plate record. The text, colour and restore functions do nothing while the buffers they need are
 * missing.
 */
#include "scene/message_view.h"

#include <algorithm>
#include <cstring>

#include "state/screen_buffers.h"
#include "state/transitions.h"
#include "scene/name_plate.h"

int LayOutChoiceText() {
  MessageRecord& current = MessageHistory[0];
  if (!GlyphMask) return 0;
  current.Text[sizeof current.Text - 1] = 0;
  return std::min(RenderMessage(current.Text, GlyphMask, true, 0, 0), 78);
}

int LayOutText(MessageRecord& record, bool widths) {
  if (!GlyphMask) return 0;
  // The last byte is forced to zero so that the layout stops inside the record even when the text
  // fills it.
  record.Text[sizeof record.Text - 1] = 0;
  if (record.LayoutKind != 0) return RenderMessageWithWidths(record.Text, GlyphMask, true, widths);
  return std::min(RenderMessage(record.Text, GlyphMask, true, 0, 0), 78);
}

void ShowNameOf(const MessageRecord& record, bool plain_cell) {
  if (NameWindowSettings.Enabled) {
    SetNameImage(record.NameIndex, 0, 0);
    return;
  }
  TransitionRecord& plate = Rec(kRecNamePlate);
  if (plain_cell) {
    plate.Width = 0;
    plate.Height = 0;
    return;
  }
  // Names stand five to a row and a negative index falls back to cell 0. Name 7 is column 2 of row
  // 1, so Width becomes 2 * SourceX and Height 1 * SourceY.
  const int32_t name = std::max(record.NameIndex, 0);
  plate.Width = int32_t(int64_t(name % 5) * plate.SourceX);
  plate.Height = int32_t(int64_t(name / 5) * plate.SourceY);
}

void FillGlyphColor(const uint8_t color[3]) {
  if (!GlyphBuffer) return;
  const size_t bytes = size_t(kGlyphLayerWidth) * kGlyphLayerHeight * 3;
  std::memcpy(GlyphBuffer, color, 3);
  // The filled part copied after itself, doubling each time.
  for (size_t done = 3; done < bytes;) {
    // The filled part grows from 3 bytes to 6, 12, 24 and so on. As n is at most done, source and
    // destination never overlap.
    const size_t n = std::min(done, bytes - done);
    std::memcpy(GlyphBuffer + done, GlyphBuffer, n);
    done += n;
  }
}

void FillGlyphColorRgb(int32_t r, int32_t g, int32_t b) {
  const uint8_t color[3] = {uint8_t(b), uint8_t(g), uint8_t(r)};
  FillGlyphColor(color);
}

void RestoreLayerImage() {
  if (LayerImage0 && NextBackGroundBuffer)
    std::memcpy(LayerImage0, NextBackGroundBuffer, size_t(ScreenWidth) * size_t(ScreenHeight) * 3);
}

