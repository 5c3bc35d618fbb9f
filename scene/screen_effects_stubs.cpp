// Stand-ins for the screen effects: each brings its effect to its end on its first step,
// so that the script never waits on them for ever.
#include <algorithm>
#include <cstring>

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "scene/screen_effects.h"
#include "scene/transition.h"
#include "scene/transition_internal.h"

namespace {
size_t ScreenBytes() { return size_t(ScreenWidth) * size_t(ScreenHeight) * 3; }
}  // namespace

// The picture is copied before the record is cleared and the script released, all under one lock,
// so a holder of the same lock cannot meet an ended change with the old background.
bool StepMaskTransition() {
  SceneLockGuard lock;
  CopyNextBackground();
  Rec(kRecMaskChange).State = 0;
  Rec(kRecMaskChange).Level = 0;
  EndTransition();
  return true;
}

bool StepPatternFade() {
  SceneLockGuard lock;
  TransitionRecord& pattern = Overlay(kOvlPatternFade);
  TransitionRecord& fade = Rec(kRecScreenFade);
  if (pattern.State & 0xff) {
    // Faded out: the whole picture shown through a full mask.
    if (WorkBuffer) std::memset(WorkBuffer, 255, ScreenBytes());
    // State 1 with Level 255 keeps the fade record shown, as EndBlinds leaves it; the other branch
    // clears it, Id included.
    fade.State = 1;
    fade.Level = 255;
  } else {
    fade.State = fade.Level = fade.Id = 0;
  }
  pattern.State = 0;
  EndTransition();
  return true;
}

bool FadeBandIn(uint8_t*) {
  TransitionRecord& band = Overlay(kOvlBandFade);
  const int x0 = std::clamp(band.X, 0, int(ScreenWidth));
  const int y0 = std::clamp(band.Y, 0, int(ScreenHeight));
  // The sum is taken in 64 bits so that it cannot overflow, and the lower bound x0 turns a
  // negative width into an empty band. X = -10 with SourceX = 50 gives columns 0 to 39.
  const int x1 = int(std::clamp<int64_t>(int64_t(band.X) + band.SourceX, x0, ScreenWidth));
  const int y1 = int(std::clamp<int64_t>(int64_t(band.Y) + band.SourceY, y0, ScreenHeight));
  if (BackGroundBuffer && NextBackGroundBuffer && x1 > x0)
    for (int y = y0; y < y1; ++y)
      std::memcpy(BackGroundBuffer + PixelOffset(x0, y), NextBackGroundBuffer + PixelOffset(x0, y), size_t(x1 - x0) * 3);
  band.State = 0;
  AtomicStore(ScriptRuns, uint8_t(1));
  return true;
}

bool StepSlideTransition(uint8_t* frame) {
  CopyNextBackground();
  if (frame && BackGroundBuffer) std::memcpy(frame, BackGroundBuffer, ScreenBytes());
  TransitionRecord& bg = Rec(kRecBackground);
  bg.State = 1;
  bg.Level = 255;
  Rec(kRecBackgroundChange).Level = 0;
  // Cleared only while it still names the background, so that another transition already current
  // is not cut off.
  if (AtomicLoad(CurrentTransition) == kRecBackground) AtomicStore(CurrentTransition, int32_t(0));
  AtomicStore(ScriptRuns, uint8_t(1));
  return false;
}
