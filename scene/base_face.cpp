// The base and face characters: pictures of their own size from a run-length archive
// that the script names, a face composed onto its base, the bases drawn at the levels of
// the layer records 40 to 42.
#include <cstdlib>

#include "core/compositor_blit.h"
#include "core/scene_lock.h"
#include "core/system_ini.h"
#include "scene/characters.h"
#include "scene/rle_archive.h"
#include "state/transitions.h"

namespace {

BlitPlane ColorPlane(const BaseFaceEntryRecord& e) { return BlitPlane{e.Color, e.Width, e.Height}; }
BlitPlane AlphaPlane(const BaseFaceEntryRecord& e) { return BlitPlane{e.Alpha, e.Width, e.Height}; }

void FreeEntry(BaseFaceEntryRecord& e) {
  std::free(e.Color);
  std::free(e.Alpha);
  e = BaseFaceEntryRecord{};
}

}  // namespace

void EnableBaseFaceCharacters() { BaseFaceEnabled = 1; }

bool LoadBaseFaceCharacter(int entry, int index, int width, int height, const std::string& file) {
  if (index < 0 || index >= kBaseFaceEntries || !IsRlePictureSize(width, height)) return true;
  SceneLockGuard lock;
  BaseFaceEntryRecord& e = BaseFaceTable[index];
  FreeEntry(e);
  const size_t bytes = size_t(width) * size_t(height) * 3;
  e.Color = static_cast<uint8_t*>(std::calloc(bytes, 1));
  e.Alpha = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (!e.Color || !e.Alpha) {
    FreeEntry(e);
    return true;
  }
  e.Width = width;
  e.Height = height;
  LoadRleImageEntry(file, entry, e.Color, e.Alpha, width, height);
  return true;
}

bool ComposeFaceOnBase(int k, int x, int y) {
  if (k < 0 || k >= kFirstFaceEntry) return true;
  SceneLockGuard lock;
  const BaseFaceEntryRecord& base = BaseFaceTable[k];
  const BaseFaceEntryRecord& face = BaseFaceTable[kFirstFaceEntry + k];
  if (!base.Color || !face.Color) return true;
  const BlitPlane mask = AlphaPlane(face);
  CopyRect(ColorPlane(base), x, y, ColorPlane(face), &mask, 0, 0, face.Width, face.Height, 255);
  return true;
}

bool DrawBaseFaceCharacters(uint8_t* frame) {
  if (!BaseFaceEnabled) return false;
  if (!frame) return true;
  const BlitPlane out{frame, ScreenWidth, ScreenHeight};
  for (int k = 0; k < kCharacterLayerCount; ++k) {
    const TransitionRecord& r = Rec(kRecCharacterLayer0 + k);
    const BaseFaceEntryRecord& base = BaseFaceTable[k];
    if (r.State == 0 || !base.Color || base.Height < 2) continue;
    // Kept as the original draws it: screen rows Y + 1 on, the picture's lowest row left out.
    const BlitPlane mask = AlphaPlane(base);
    CopyRect(out, r.X, int64_t(r.Y) + 1, ColorPlane(base), &mask, 0, 0, base.Width, int64_t(base.Height) - 1,
             r.Level);
  }
  return true;
}

void FreeBaseFaceCharacters() {
  SceneLockGuard lock;
  for (BaseFaceEntryRecord& e : BaseFaceTable) FreeEntry(e);
}
