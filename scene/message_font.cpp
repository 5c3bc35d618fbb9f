#include <cstring>
#include <memory>

#include "core/system_ini.h"
#include "scene/glyph_raster.h"
#include "scene/message_font.h"
#include "scene/message_text.h"

namespace {
// The face the message font asks for; fontconfig answers with the nearest Japanese face.
constexpr char kMessageFaceName[] = "ＭＳ ゴシック";
constexpr uint8_t kShiftJisCharSet = 128;
}  // namespace

bool CreateMessageFont() {
  const bool wide = GetScreenWidth() != 640;
  SetTextLayout(wide);
  MessageLogFont = MessageFontRecord{};
  MessageLogFont.Height = wide ? 24 : 20;
  MessageLogFont.Weight = 400;
  MessageLogFont.CharSet = kShiftJisCharSet;
  std::memcpy(MessageLogFont.FaceName, kMessageFaceName, sizeof kMessageFaceName);
  auto rasterizer = std::make_unique<GlyphRasterizer>();
  // Without a font the text takes its cells and draws nothing.
  rasterizer->CreateGlyphFont(MessageLogFont.FaceName, MessageLogFont.Height);
  ReplaceMessageRasterizer(std::move(rasterizer));
  return true;
}

void DestroyMessageFont() { ReplaceMessageRasterizer(nullptr); }
