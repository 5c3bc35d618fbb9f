/*
 * Gives the global buffer pointers zeroed heap blocks and takes them back. Creation overwrites the
 * pointers without looking at them, so a release has to come before a second creation. Release
 * leaves null behind, so repeating it frees none of these blocks twice.
 */
#include "core/screen_buffers.h"
#include "script/picture_font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/system_ini.h"
#include "input/confirm_box.h"
#include "screens/change_menu.h"

namespace {
// Aborts instead of returning null, so callers store the result unchecked and CreateScreenBuffers
// can only return true.
uint8_t* Allocate(size_t size) {
  auto* p = static_cast<uint8_t*>(std::calloc(size, 1));
  if (!p) std::abort();
  return p;
}
void Free(uint8_t*& p) {
  std::free(p);
  p = nullptr;
}
}  // namespace

bool CreateScreenBuffers() {
  const size_t s = ScreenBufferSize(), l = LargeBufferSize(), g = GlyphBufferSize(), p = PictureBufferSize();
  BackGroundBuffer = Allocate(s);
  LayerImage0 = Allocate(s);
  NextBackGroundBuffer = Allocate(s);
  LayerMask0 = Allocate(s);
  NameTemplateImage = Allocate(p);
  NameTemplateMask = Allocate(p);
  WorkBuffer = Allocate(l);
  GlyphBuffer = Allocate(g);
  PartsImage = Allocate(p);
  PartsMask = Allocate(p);
  LayerImage1 = Allocate(p);
  LayerMask1 = Allocate(p);
  LayerImage2 = Allocate(p);
  LayerMask2 = Allocate(p);
  GlyphMask = Allocate(g);
  // At least 800 * 600 * 4 + 10000 = 1,930,000 bytes, even when the large buffer is smaller.
  ArchiveReadBuffer = Allocate(std::max(l, size_t(800) * 600 * 4 + 10000));
  FrameBuffer = Allocate(s);
  RuleMaskBuffer = Allocate(s);
  ConfirmSheetBuffer = Allocate(s);
  DibBits = Allocate(s);
  ScreenMetrics = MetricsForWidth(ScreenWidth);
  CreateConfirmBoxBuffers();
  return true;
}

// The list also holds PicFontImage and PicFontMask, which CreateScreenBuffers does not allocate;
// their blocks must come from the C heap too.
bool ReleaseScreenBuffers() {
  for (uint8_t** b : {&BackGroundBuffer, &LayerImage0, &NextBackGroundBuffer, &LayerMask0, &NameTemplateImage,
                      &NameTemplateMask, &WorkBuffer, &GlyphBuffer, &PartsImage, &PartsMask, &LayerImage1,
                      &LayerMask1, &LayerImage2, &LayerMask2, &GlyphMask, &ArchiveReadBuffer, &FrameBuffer,
                      &RuleMaskBuffer, &ConfirmSheetBuffer, &DibBits, &PicFontImage, &PicFontMask}) {
    Free(*b);
  }
  FreeConfirmBoxBuffers();
  FreeChangeMenu();
  return true;
}

void ClearFrameHead() {
  if (FrameBuffer) std::memset(FrameBuffer, 0, 4);
}
