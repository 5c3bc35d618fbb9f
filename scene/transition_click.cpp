// A click and skip mode bring the running transition to its end.
#include <utility>

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "platform/clock.h"
#include "scene/characters.h"
#include "scene/transition.h"
#include "scene/transition_internal.h"

namespace {

// Guards every use of a number as a Rec() index here. 0 is refused too, because CurrentTransition
// holds 0 when nothing runs.
bool InTable(int32_t n) { return n > 0 && n < kTransitionCount; }

// Record 27, the masked background change.
void EndMaskChange() {
  TransitionRecord& r = Rec(kRecMaskChange);
  // With bit 0x10 set the change is left running, yet both callers still report the request as
  // handled.
  if (r.State & 0x10) return;
  // Held over the copy and the state change, so code taking the same lock cannot find the new
  // picture with the change still marked as running.
  SceneLockGuard lock;
  CopyNextBackground();
  r.State = 0;
  EndTransition();
}

// Bits 2 and 4: the fade at its end.
void EndPlainFade(TransitionRecord& r, bool in) {
  // A fade in ends opaque and shown (Level 255, State 1), a fade out ends transparent and off (0,
  // 0).
  r.Level = in ? 255 : 0;
  r.State = in ? 1 : 0;
  EndTransition();
}

void EndRevealAtOnce(TransitionRecord& r) {
  SceneLockGuard lock;
  ForgetRevealPause();
  r.Width = 1;
  // The revealed count jumps to the total kept in SourceY: with a total of 40 and 12 shown, Rate
  // goes straight to 40.
  r.Rate = r.SourceY;
  r.State = 1;
  Overlay(kOvlAddMessage).State = 0;
  EndTransition();
}

}  // namespace

// The cross-fade of a composite character's layer (records 46 and 47) ends.
void EndLayerCrossFade() {
  SceneLockGuard lock;
  TransitionRecord& body = Rec(kRecWorkBody);
  TransitionRecord& face = Rec(kRecWorkFace);
  // The face record's Id carries the number of the target layer, 0 to 2. Any other value has no
  // layer to copy to, so both work records are dropped and the script is released.
  const int n = face.Id;
  if (n < 0 || n > 2) {
    body.State = face.State = 0;
    ScriptRuns = 1;
    return;
  }
  CopyWorkToLayer(n);
  TransitionRecord& layer = Rec(kRecCharacterLayer0 + n);
  TransitionRecord& layer_face = Rec(kRecCharacterFace0 + n);
  layer.State = 1;
  layer.Level = 255;
  // Must be read before face.State is cleared below. Without bit 0x10 the layer's face record
  // keeps the State it had.
  if (face.State & 0x10) layer_face.State = 1;
  body.State = 0;
  face.State = 0;
  // The layer takes over the place, source and size of the work records; State and Level were
  // settled above.
  for (auto [dst, src] : {std::pair{&layer, &body}, std::pair{&layer_face, &face}}) {
    dst->X = src->X;
    dst->Y = src->Y;
    dst->SourceX = src->SourceX;
    dst->SourceY = src->SourceY;
    dst->Width = src->Width;
    dst->Height = src->Height;
  }
  CopyWorkToLayer(n);
  // CurrentTransition is not reset here, unlike in EndTransition.
  ScriptRuns = 1;
}

bool FinishTransitionOnClick() {
  // Tested before CurrentTransition, so a click can end a layer cross-fade even when no transition
  // number is set.
  if (Rec(kRecWorkBody).State & 2) {
    EndLayerCrossFade();
    return true;
  }
  const int32_t n = CurrentTransition;
  if (n == 0) return false;
  if (Rec(kRecAllLayers).State & 2) {
    EndAllLayersFade();
    return true;
  }
  if (Rec(kRecMaskChange).State != 0) {
    EndMaskChange();
    return true;
  }
  if (!InTable(n)) return true;
  TransitionRecord& r = Rec(n);
  // The bits are tested in a fixed order and the first match decides the ending, so a record with
  // bits 2 and 8 ends as a plain fade.
  const int32_t s = r.State;
  if (s & 2) {
    EndPlainFade(r, true);
  } else if (s & 4) {
    EndPlainFade(r, false);
  } else if (s & 8) {
    SceneLockGuard lock;
    CopyNextBackground();
    r.Level = r.State = 0;
    r.SourceY = int32_t(NowMs());
    EndTransition();
  } else if (s & 0x10) {
    EndBlinds(n, r);
  } else if (s & 0x20) {
    // Just Y is moved; State and CurrentTransition stay, so the text effect is not ended by this
    // branch itself.
    r.Y = 268435440;
  } else if (s & 0x40) {
    EndRevealAtOnce(r);
  } else if (s & 0x200) {
    EndCharacterErase(n);
  } else if (s & 0x80) {
    EndCharacterChange(r);
  } else if (s & 0x10000) {
    // Rate holds the record number of a character slot here, and the first argument is its
    // distance from slot 0.
    if (InTable(r.Rate)) GetCharaAnimeLastFrame(r.Rate - kRecCharacterSlot0, r.Rate);
  }
  return true;
}

bool SkipTransition() {
  const int32_t n = CurrentTransition;
  // Unlike the click path, this test precedes the layer cross-fade, which therefore needs a
  // non-zero CurrentTransition to be skipped.
  if (n == 0 || IsSystemMenuMode(GameMode)) return false;
  if (Rec(kRecAllLayers).State & 2) {
    EndAllLayersFade();
    return true;
  }
  if (Rec(kRecWorkBody).State & 2) {
    EndLayerCrossFade();
    return true;
  }
  if (Rec(kRecMaskChange).State != 0) {
    EndMaskChange();
    return true;
  }
  // The window, name and text fading out with transition 1.
  if (n == kRecBackground && (Rec(kRecWindow).State & 4)) {
    // While the background record itself is still fading in, the window fade is left alone, but
    // the skip counts as handled.
    if (!(Rec(kRecBackground).State & 2)) EndWindowFadeOut();
    return true;
  }
  if (!InTable(n)) return true;
  TransitionRecord& r = Rec(n);
  const int32_t s = r.State;
  if (s & 2) {
    EndPlainFade(r, true);
  } else if (s & 4) {
    EndPlainFade(r, false);
  } else if (s & 8) {
    SceneLockGuard lock;
    // Exchanges the buffers where the click path copies, so the next buffer holds the old
    // background afterwards.
    std::swap(BackGroundBuffer, NextBackGroundBuffer);
    r.Level = r.State = 0;
    r.SourceY = int32_t(NowMs());
    EndTransition();
  } else if (s & 0x10) {
    EndBlinds(n, r);
  } else if (s & (0x20 | 0x40)) {
    // A text effect and the text reveal run on.
  } else if (s & 0x200) {
    EndCharacterErase(n);
  } else if (s & 0x80) {
    EndCharacterChange(r);
  } else if ((s & 0x700000) && !(s & 0x10000000)) {
    // Moves the start back to the clock's zero, which lengthens the elapsed time; the effect's own
    // step has to do the ending.
    TransitionStartTime = 0;
  }
  return true;
}
