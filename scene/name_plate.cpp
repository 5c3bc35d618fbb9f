/*
 * Keeps a plate picture and a name picture, each as a colour and an alpha buffer of the plate's
 * size in NameWindowSettings, and draws the name over the plate. An enabling call of
 * SetupNameWindow comes first, since it sets the size and allocates what the loaders fill and the
 * drawing reads. Pictures come from the run-length archive by way of LoadNameImage, which does
 * nothing for null buffers. The buffers are replaced and freed under the scene lock.
 */
#include "scene/name_plate.h"

#include <cstdlib>
#include <cstring>

#include "core/compositor_blit.h"
#include "core/game_state.h"
#include "core/scene_lock.h"
#include "core/system_ini.h"
#include "screens/backlog.h"
#include "scene/rle_archive.h"

namespace {

constexpr int kDefaultPlateWidth = 256;
constexpr int kDefaultPlateHeight = 32;
constexpr int kDefaultPlateY = 435;

// Zero stands for a size outside the accepted range, and callers then allocate, fill and draw
// nothing. The default plate of 256 x 32 takes 24576 bytes for each buffer, alpha included.
size_t PlateBytes() {
  const NameWindowSettingsRecord& n = NameWindowSettings;
  return IsRlePictureSize(n.PlateWidth, n.PlateHeight) ? size_t(n.PlateWidth) * size_t(n.PlateHeight) * 3 : 0;
}

// The pointers become null as well, so that a second call is harmless and later loads and draws
// see that the buffers are gone.
void FreeBuffers() {
  NameWindowSettingsRecord& n = NameWindowSettings;
  for (uint8_t** p : {&n.PlateColor, &n.PlateAlpha, &n.NameColor, &n.NameAlpha}) {
    std::free(*p);
    *p = nullptr;
  }
  for (uint8_t*& p : n.BacklogPlates) {
    std::free(p);
    p = nullptr;
  }
}

// The h - 1 lower rows of a plate-size picture at screen row y on (its top row left out,
// as the original draws it).
void DrawPlateRows(const BlitPlane& frame, uint8_t* colour, uint8_t* alpha, int x, int y, int level) {
  const NameWindowSettingsRecord& n = NameWindowSettings;
  if (!colour || !alpha) return;
  const BlitPlane c{colour, n.PlateWidth, n.PlateHeight};
  const BlitPlane m{alpha, n.PlateWidth, n.PlateHeight};
  CopyRect(frame, x, y, c, &m, 0, 1, n.PlateWidth, int64_t(n.PlateHeight) - 1, level);
}

}  // namespace

bool SetupNameWindow(int enable, int width, int height, int x, int y) {
  NameWindowSettingsRecord& n = NameWindowSettings;
  if (!enable) {
    n.Enabled = 0;
    return true;
  }
  SceneLockGuard lock;
  // Freed before the size changes, so that no buffer of the old size is used with the new one,
  // even when the new size is refused below.
  FreeBuffers();
  n.PlateWidth = width == 0 ? kDefaultPlateWidth : width;
  n.PlateHeight = height == 0 ? kDefaultPlateHeight : height;
  n.PlateX = x;
  n.PlateY = y == 0 ? kDefaultPlateY : y;
  const size_t bytes = PlateBytes();
  if (bytes == 0) {
    std::fprintf(stderr, "SetNameSystem: plate size %d x %d refused\n", width, height);
    return true;
  }
  for (uint8_t** p : {&n.PlateColor, &n.PlateAlpha, &n.NameColor, &n.NameAlpha})
    *p = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (IsBacklogEnabled())
    for (uint8_t*& p : n.BacklogPlates) p = static_cast<uint8_t*>(std::calloc(bytes, 1));
  LoadNameImage(0, n.PlateColor, n.PlateAlpha);
  return true;
}

bool SetNameImage(int entry, int keep, int) {
  if (!keep) LoadNameImage(entry, NameWindowSettings.NameColor, NameWindowSettings.NameAlpha);
  return true;
}

bool LoadNameImageInto(int entry, uint8_t* colour, uint8_t* alpha) {
  LoadNameImage(entry, colour, alpha);
  return true;
}

int LoadNameImage(int entry, uint8_t* colour, uint8_t* alpha) {
  const NameWindowSettingsRecord& n = NameWindowSettings;
  if (!colour || !alpha) return 0;
  ReadRleArchiveEntry(n.ArchiveName, entry, colour, alpha, n.PlateWidth, n.PlateHeight, kMissingNameArchiveCode);
  return 0;
}

bool FillNamePlate(uint8_t b, uint8_t g, uint8_t r) {
  SceneLockGuard lock;
  uint8_t* p = NameWindowSettings.PlateColor;
  const size_t bytes = PlateBytes();
  if (!p) return true;
  for (size_t i = 0; i + 3 <= bytes; i += 3) {
    p[i] = b;
    p[i + 1] = g;
    p[i + 2] = r;
  }
  return true;
}

void FreeNameWindow() {
  SceneLockGuard lock;
  FreeBuffers();
}

bool DrawNameWindow(uint8_t* frame, int level) {
  const NameWindowSettingsRecord& n = NameWindowSettings;
  const TransitionRecord& name = Rec(kRecNamePlate);
  if (!frame || PlateBytes() == 0) return true;
  if (GameMode == kModeHistory) {
    // In the history the record under the cursor decides, not the live name. A name index of 0
    // hides the plate along with the name.
    const int32_t k = HistoryCursor;
    if (k < 0 || k >= kMessageHistorySize || MessageHistory[k].NameIndex == 0) return true;
  } else if (name.Id == 0) {
    return true;
  }
  const int y = n.PlateY != 0 ? n.PlateY : name.Y;
  const BlitPlane out{frame, ScreenWidth, ScreenHeight};
  DrawPlateRows(out, n.PlateColor, n.PlateAlpha, n.PlateX, y, level);
  // The name follows the plate because it lies on top, and it takes its own record's level, so it
  // can fade while the plate stays at the caller's level.
  DrawPlateRows(out, n.NameColor, n.NameAlpha, n.PlateX, y, name.Level);
  return true;
}
