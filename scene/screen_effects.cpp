// The screen effects: the slideshow, the rule-mask changes and pattern fades, the band,
// the slide, the negative effect, the flow-chart and custom-menu fades and the end of
// timed effects.
#include "scene/screen_effects.h"

#include <algorithm>
#include <cstring>

#include "core/blend.h"
#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/window.h"
#include "scene/characters.h"
#include "scene/transition.h"
#include "scene/transition_internal.h"
#include "screens/chart.h"
#include "screens/custom_menu.h"
#include "state/input_state.h"
#include "state/script_state.h"
#include "state/settings.h"

namespace {

size_t Pixels() { return size_t(ScreenWidth) * size_t(ScreenHeight); }
size_t ScreenBytes() { return Pixels() * 3; }
// The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x10 it
// is 32. Read as signed, a start time slightly ahead of now gives a negative span instead of a
// huge one.
int64_t Since(uint32_t then) { return int32_t(NowMs() - then); }
bool Ready() { return WorkBuffer && RuleMaskBuffer && BackGroundBuffer && NextBackGroundBuffer; }

// The lowest level the additive wipes reach before they end: -(255 - 255 mod step).
int32_t AdditiveFloor(int32_t step) { return -(255 - 255 % step); }

// The wipes work byte by byte on bytes alone, so that the loops vectorise: the rule
// picture holds its first byte in all three bytes of each pixel (PrepareRuleMask), and
// each mask pixel's three bytes are equal.

// Bytes whose rule is >= level: all of them at a level of 0 or less, none above 255.
enum class Reach { kNone, kAll, kFrom };
// Levels outside 1..255 are settled here, because the loops compare bytes and a level narrowed to
// a byte would otherwise wrap.
Reach ReachOf(int32_t level) { return level > 255 ? Reach::kNone : level <= 0 ? Reach::kAll : Reach::kFrom; }

void CopyByRule(uint8_t* __restrict dst, const uint8_t* __restrict src, int32_t level) {
  const uint8_t* __restrict rule = RuleMaskBuffer;
  const size_t n = ScreenBytes();
  const Reach reach = ReachOf(level);
  if (reach == Reach::kNone) return;
  if (reach == Reach::kAll) {
    std::memcpy(dst, src, n);
    return;
  }
  const uint8_t t = uint8_t(level);
  for (size_t i = 0; i < n; ++i) {
    // A selection without a branch: keep is 255 where the rule is below t and 0 elsewhere. With t
    // = 100 a rule of 99 keeps the old byte and a rule of 100 takes the new one.
    const uint8_t keep = uint8_t(-uint8_t(rule[i] < t));
    dst[i] = uint8_t((dst[i] & keep) | (src[i] & ~keep));
  }
}

// Bytes whose rule is >= level raised by step (at most 255).
void Raise(uint8_t* __restrict mask, int32_t level, int32_t step) {
  const uint8_t* __restrict rule = RuleMaskBuffer;
  const size_t n = ScreenBytes();
  const Reach reach = ReachOf(level);
  const uint8_t s = uint8_t(std::clamp(step, 0, 255));
  const uint8_t t = reach == Reach::kFrom ? uint8_t(level) : 0;
  if (reach == Reach::kNone) return;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t m = mask[i];
    // The sum wraps at 256, and a result smaller than m shows that it did: 250 + 10 gives 4, which
    // is below 250 and becomes 255.
    uint8_t v = uint8_t(m + s);
    v = v < m ? uint8_t(255) : v;
    mask[i] = rule[i] >= t ? v : m;
  }
}

// Bytes whose rule is < level lowered by step (at least 0).
void Lower(uint8_t* __restrict mask, int32_t level, int32_t step) {
  const uint8_t* __restrict rule = RuleMaskBuffer;
  const size_t n = ScreenBytes();
  if (level <= 0) return;
  // A level above 255 must also reach bytes whose rule is 255, which no byte threshold can express
  // with "<", so this case has its own flag.
  const bool all = level > 255;
  const uint8_t t = all ? 255 : uint8_t(level);
  const uint8_t s = uint8_t(std::clamp(step, 0, 255));
  for (size_t i = 0; i < n; ++i) {
    const uint8_t m = mask[i];
    const uint8_t v = m > s ? uint8_t(m - s) : uint8_t(0);
    mask[i] = (all || rule[i] < t) ? v : m;
  }
}

// Bytes whose rule is >= level set to v.
void SetFrom(uint8_t* __restrict mask, int32_t level, uint8_t v) {
  const uint8_t* __restrict rule = RuleMaskBuffer;
  const size_t n = ScreenBytes();
  const Reach reach = ReachOf(level);
  if (reach == Reach::kNone) return;
  if (reach == Reach::kAll) {
    std::memset(mask, v, n);
    return;
  }
  const uint8_t t = uint8_t(level);
  for (size_t i = 0; i < n; ++i) mask[i] = rule[i] >= t ? v : mask[i];
}

// Bytes whose rule is <= level set to v.
void SetUpTo(uint8_t* __restrict mask, int32_t level, uint8_t v) {
  const uint8_t* __restrict rule = RuleMaskBuffer;
  const size_t n = ScreenBytes();
  if (level < 0) return;
  // The comparison includes the level itself, so 255 already covers the whole mask, while a level
  // of 0 still sets the bytes whose rule is 0.
  if (level >= 255) {
    std::memset(mask, v, n);
    return;
  }
  const uint8_t t = uint8_t(level);
  for (size_t i = 0; i < n; ++i) mask[i] = rule[i] <= t ? v : mask[i];
}

// Bytes whose rule is >= level get min(rule - level, 255); the level may be far below 0.
void SetByDistance(uint8_t* __restrict mask, int32_t level) {
  const uint8_t* __restrict rule = RuleMaskBuffer;
  const size_t n = ScreenBytes();
  if (level > 255) return;
  if (level < 0) {
    // Below 0 the distance is the rule plus the size of the level. A level of -100 and a rule of
    // 200 make 300, which wraps to 44 and is then held at 255. The negation is done in 64 bits so
    // that the lowest int32_t value cannot overflow.
    const uint8_t k = uint8_t(std::min<int64_t>(-int64_t(level), 255));
    for (size_t i = 0; i < n; ++i) {
      const uint8_t r = rule[i];
      const uint8_t v = uint8_t(r + k);
      mask[i] = v < r ? uint8_t(255) : v;
    }
    return;
  }
  const uint8_t t = uint8_t(level);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t r = rule[i];
    // At level 40 a rule of 100 gives 60. Bytes the level has not reached keep their value.
    mask[i] = r >= t ? uint8_t(r - t) : mask[i];
  }
}
void FillMask(uint8_t* mask, uint8_t v) {
  if (mask) std::memset(mask, v, ScreenBytes());
}

// --- The slideshow ---

bool Unlocked(const TransitionRecord& r, int64_t u) {
  // Y picks the bank and Height is the index of the slideshow's first entry in it. Anything
  // outside the table counts as locked, so the search passes over it.
  if (r.Y < 0 || r.Y >= kOmakeBanks) return false;
  const int64_t i = int64_t(r.Height) + u;
  return i >= 0 && i < kOmakeEntries && OmakeTable[r.Y][i] != 0;
}

// The first unlocked index from `from` on (wrapping), each visited once; -1 for none.
int32_t NextUnlocked(const TransitionRecord& r, int32_t from) {
  for (int32_t k = 0; k < r.X; ++k) {
    const int32_t u = int32_t((int64_t(from) + k) % r.X);
    if (Unlocked(r, u)) return u;
  }
  return -1;
}

int32_t RandomIndex(int32_t count) {
  // A draw of 32767 scales to count itself, one past the last index, and the clamp brings it back
  // to count - 1.
  const float draw = float(Random15()) * float(count) / 32767.0f;
  return std::clamp(int32_t(draw), 0, count - 1);
}

// The picture index of the next change, with Width moved on; -1 ends the slideshow.
int32_t NextSlide(TransitionRecord& r) {
  // Bit 0x10 says how a change is drawn, not which picture comes next, so it is left out of the
  // choice.
  const int32_t mode = r.State & ~0x10;
  if (mode & 0x20) {
    int32_t u = RandomIndex(r.X);
    // The same picture twice in a row is avoided by going one further. With a single picture the
    // remainder leads back to 0 and it repeats.
    if (u == r.Width) u = (u + 1) % r.X;
    r.Width = u;
    return u;
  }
  if (mode & 0x100) {
    // In this mode, as in the plain order at the end, Width is the index to try next. In the
    // random modes it is the index shown last.
    const int32_t u = NextUnlocked(r, std::clamp(r.Width, 0, r.X - 1));
    if (u >= 0) r.Width = (u + 1) % r.X;
    return u;
  }
  if (mode & 0x200) {
    int32_t u = NextUnlocked(r, RandomIndex(r.X));
    // The second search starts behind the last picture and reaches it again only after the whole
    // round, so it repeats only when it is the sole unlocked one.
    if (u >= 0 && u == r.Width) u = NextUnlocked(r, (u + 1) % r.X);
    if (u >= 0) r.Width = u;
    return u;
  }
  const int32_t u = std::clamp(r.Width, 0, r.X - 1);
  r.Width = (u + 1) % r.X;
  return u;
}

// Bits 2 and 0x20 select the cross-fade. Without them a change goes by the wipe, as with 4, 0x100
// or 0x200.
bool CrossFadeMode(int32_t s) { return (s & 0x22) != 0; }

void StopSlideshow(TransitionRecord& r) {
  r.State = 0;
  SetScreenEffectActive(0);
}

// The next change: its picture decoded into LayerImage1 on the loader thread.
bool BeginChange(TransitionRecord& r, uint32_t now) {
  const int32_t u = NextSlide(r);
  if (u < 0) {
    StopSlideshow(r);
    return false;
  }
  // SourceY keeps the start time as a bit pattern and is turned back to uint32_t before each
  // subtraction. SourceX is the time in milliseconds after which the change is due.
  r.SourceY = int32_t(now);
  SetScreenEffectActive(1);
  StartSlideshowLoader(int32_t(int64_t(r.Id) + u));
  return true;
}

void CopyLayerIntoBackground() {
  if (BackGroundBuffer && LayerImage1) std::memcpy(BackGroundBuffer, LayerImage1, ScreenBytes());
}

void StepWipeSlideshow(TransitionRecord& r, uint32_t now) {
  SetScreenEffectActive(0);
  const bool additive = (r.State & 0x10) != 0;
  bool end = r.Rate <= 0 || !RuleMaskBuffer || !LayerImage1 || !BackGroundBuffer;
  if (!end) {
    // A plain wipe at rate 10 copies at levels 245, 235 and so on down to 5, then ends at -5. Each
    // step takes in darker parts of the rule picture.
    r.Level -= r.Rate;
    if (!additive) {
      if (r.Level >= 0)
        CopyByRule(BackGroundBuffer, LayerImage1, r.Level);
      else
        end = true;
    } else if (r.Level > AdditiveFloor(r.Rate) && LayerMask1) {
      // Each step adds the rate once more to the bytes already reached, so the level has to run
      // far below 0 before the darkest parts are nearly full. At rate 10 the wipe ends when the
      // level is -250 or lower, and the whole picture is copied then.
      Raise(LayerMask1, r.Level, r.Rate);
    } else {
      end = true;
    }
  }
  if (!end) return;
  SceneLockGuard lock;
  // The finished picture is taken over before BeginChange, because the loader started there
  // decodes the next one into the same LayerImage1. The mask and the level go back to their
  // starting values for that picture.
  CopyLayerIntoBackground();
  if (additive) FillMask(LayerMask1, 0);
  r.Level = 255;
  BeginChange(r, now);
}

void StepFadeSlideshow(TransitionRecord& r, uint32_t now, bool due) {
  if (due) {
    SceneLockGuard lock;
    // The same order as at the end of a wipe: the old layer becomes the background, and the level
    // drops to 0 before the layer receives its next picture.
    CopyLayerIntoBackground();
    r.Level = 0;
    BeginChange(r, now);
    return;
  }
  // The fade counts from the same start time as the wait, so once it is complete the level rests
  // at 255 until the next change is due.
  r.Level = std::clamp(LevelAt(int32_t(now - uint32_t(r.SourceY)), r.Rate), 0, 255);
  SetScreenEffectActive(0);
}

// --- The negative effect ---

void EndNega(int32_t state, int32_t level) {
  // State 1 holds the finished effect: UpdateEffects still calls StepNegaEffect, but no step
  // matches. State 0 turns it off. ScriptRuns is set together with either.
  NegaState = state;
  NegaLevel = level;
  ScriptRuns = 1;
}

// --- The flow-chart and custom-menu fades ---

void DecodeCharacterSlot(int k, uint8_t* image, uint8_t* mask) {
  const TransitionRecord& r = Rec(k);
  if (r.State & (0x2000 | 0x4000)) return;
  // A slot with Id 0 is empty and its buffers stay as they are.
  if (r.Id != 0 && image && mask) LoadRgbaImage(r.Id, image, mask, ScreenWidth, ScreenHeight);
}

void StepChartFades() {
  TransitionRecord& fade = Rec(kRecScreenFade);
  if (CurrentTransition == kChartFadeTransition && fade.State == 4) {
    // The level falls from 255 as LevelOf rises. 0 is still shown, and the fade ends only when the
    // result is negative.
    const int32_t level = 255 - LevelOf(fade.Rate);
    if (level >= 0) {
      fade.Level = level;
    } else {
      fade.Level = fade.State = fade.Id = 0;
      CurrentTransition = 0;
      GameMode = fade.SourceY != 0 ? kModeChartAlt : kModeChart;
    }
  }
  if (GameMode != kModeChartFromBar) return;
  if (fade.State == 2) {
    const int32_t level = LevelOf(fade.Rate);
    if (level <= 255) {
      fade.Level = std::max(level, 0);
      return;
    }
    // The turning point: the chart definition is loaded at the full level, and the restarted clock
    // lets state 4 count down from 255 again.
    fade.Level = 255;
    fade.State = 4;
    TransitionStartTime = NowMs();
    LoadChartDefinition(Rec(kRecChartButton).Id);
  } else if (fade.State == 4) {
    const int32_t level = 255 - LevelOf(fade.Rate);
    if (level >= 0) {
      fade.Level = level;
      return;
    }
    fade.Level = fade.State = 0;
    GameMode = kModeChartExit;
  } else if (fade.State == 32) {
    const int32_t level = LevelOf(fade.Rate);
    if (level <= 255) {
      fade.Level = std::max(level, 0);
      return;
    }
    SceneLockGuard lock;
    fade.Level = fade.State = 0;
    // This way ends in the mode stored in ConfirmBoxReturnMode rather than in a chart mode. The
    // background and both character slots are decoded again from the ids in their records, under
    // the same lock as the change of mode.
    GameMode = ConfirmBoxReturnMode;
    if (BackGroundBuffer) LoadRgbImage(BackGroundBuffer, 0, Rec(kRecBackground).Id);
    DecodeCharacterSlot(kRecCharacterSlot0, LayerImage1, LayerMask1);
    DecodeCharacterSlot(kRecCharacterSlot1, LayerImage2, LayerMask2);
  }
}

// Both ways into the menu end here, the skipped fade and the completed one, so the fade record is
// left in the same state and at the same rate.
void ShowCustomMenu() {
  TransitionRecord& fade = Rec(kRecScreenFade);
  Overlay(kOvlCustomMenuFade).State = 0;
  GameMode = kModeCustomMenu;
  fade.Rate = 2800;
  fade.Level = fade.State = 0;
}

void StepCustomMenuFades() {
  TransitionRecord& menu = Overlay(kOvlCustomMenuFade);
  TransitionRecord& fade = Rec(kRecScreenFade);
  if (menu.State == 2) {
    // With simple effects or Ctrl held, both halves of the fade are skipped, but the definition
    // still has to be loaded before the mode changes.
    if (EffectsSimple != 0 || IsKeyDown(Key::Ctrl)) {
      LoadCustomMenuDefinition(menu.Id);
      ShowCustomMenu();
      fade.Id = 0;
      return;
    }
    const int32_t level = LevelOf(fade.Rate);
    if (level <= 255) {
      fade.Level = std::max(level, 0);
      return;
    }
    fade.Level = 255;
    // Loaded before the clock restarts, so that the time the load takes is not counted in the fade
    // down.
    LoadCustomMenuDefinition(menu.Id);
    menu.State = 4;
    TransitionStartTime = NowMs();
  } else if (menu.State == 4) {
    const int32_t level = 255 - LevelOf(fade.Rate);
    if (level >= 0) {
      fade.Level = level;
      return;
    }
    ShowCustomMenu();
  }
}

void EndTimedEffects() {
  TransitionRecord& r = Rec(kRecTimedEffect);
  if (Overlay(kOvlSyncEffect).State == 0 || !(r.State & 0xf000000)) return;
  // Level is the start time here and Y the duration in milliseconds. Started at 1000 with Y = 500,
  // the effect ends at 1501 or later.
  if (int64_t(int32_t(NowMs() - uint32_t(r.Level))) - r.Y <= 0) return;
  SceneLockGuard lock;
  r.Width = r.State = 0;
  Overlay(kOvlSyncEffect).State = 0;
}

// Clipped band rows of the screen: [x0, x0 + w) x [y0, y1), w a multiple of 8.
struct Band {
  int x0, y0, y1, w;
};
Band BandRect(const TransitionRecord& band) {
  Band b;
  b.x0 = std::clamp(band.X, 0, int(ScreenWidth));
  b.y0 = std::clamp(band.Y, 0, int(ScreenHeight));
  // The lower bound is x0, so a negative width or a band wholly off the screen gives an empty span
  // instead of a reversed one. The sum is made in 64 bits because the record's values may be
  // large.
  const int x1 = int(std::clamp<int64_t>(int64_t(band.X) + band.SourceX, b.x0, ScreenWidth));
  b.y1 = int(std::clamp<int64_t>(int64_t(band.Y) + band.SourceY, b.y0, ScreenHeight));
  // Cut down to whole blend spans of 8 pixels: a band 100 pixels wide covers 96, and its last 4
  // columns are left alone.
  b.w = (x1 - b.x0) / 8 * 8;
  return b;
}

// Rows of the slide: frame buffer row `to` takes `n` pixels of `src` row `from` at column
// `x` from column `sx`, by the plain blend at 255.
void SlideRow(uint8_t* frame, int to, int x, const uint8_t* src, int from, int sx, int n) {
  n = n / 8 * 8;
  if (n <= 0) return;
  const size_t row = size_t(ScreenWidth) * 3;
  BlendSpan(frame + size_t(to) * row + size_t(x) * 3, src + size_t(from) * row + size_t(sx) * 3, n * 3, 255);
}

}  // namespace

// Has to run after a rule picture is loaded and before a wipe reads it, since the wipes compare
// every colour byte with the rule byte at the same index.
void PrepareRuleMask() {
  uint8_t* p = RuleMaskBuffer;
  if (!p) return;
  for (size_t i = 0, n = Pixels(); i < n; ++i, p += 3) p[1] = p[2] = p[0];
}

void SetScreenEffectActive(int on) { ScreenEffectActive = on != 0 ? 1 : 0; }
bool IsScreenEffectActive() { return ScreenEffectActive != 0; }

bool StartSlideshowChange() {
  TransitionRecord& r = Rec(kRecSlideshow);
  // X is the number of pictures. NextSlide divides by it and clamps to X - 1, so it must be at
  // least 1 before a change begins.
  if (r.X < 1) {
    StopSlideshow(r);
    return false;
  }
  return BeginChange(r, NowMs());
}

bool StepSlideshow() {
  TransitionRecord& r = Rec(kRecSlideshow);
  const int32_t mode = r.State & (2 | 4 | 0x20 | 0x100 | 0x200);
  if (mode == 0 || SlideshowRunning != 1) return true;
  if (r.X < 1) {
    StopSlideshow(r);
    return true;
  }
  const uint32_t now = NowMs();
  const bool due = int64_t(int32_t(now - uint32_t(r.SourceY))) > int64_t(r.SourceX);
  // A change whose picture is still decoding waits a turn.
  if (due && SlideshowLoaderBusy()) return true;
  // A cross-fade moves its level on every call. A wipe leaves the picture standing until the
  // change is due and then advances one step a call until it is complete.
  if (CrossFadeMode(mode))
    StepFadeSlideshow(r, now, due);
  else if (due)
    StepWipeSlideshow(r, now);
  return true;
}

bool UpdateEffects() {
  const TransitionRecord& slides = Rec(kRecSlideshow);
  // While a slideshow is set but not running, the other effects below stand still as well.
  if (SlideshowRunning == 0 && (slides.State & (2 | 4 | 0x20 | 0x100 | 0x200))) return true;
  StepSlideshow();
  StepWindowTextEffects();
  StepChoiceCountdown();
  StepChartFades();
  StepCharacterCrossFades();
  StepCustomMenuFades();
  if (NegaState != 0) {
    SceneLockGuard lock;
    StepNegaEffect();
  }
  EndTimedEffects();
  return true;
}

void ResetTransitionBuffers() {
  SceneLockGuard lock;
  if (!NextBackGroundBuffer || !BackGroundBuffer) return;
  FillMask(WorkBuffer, 0);
  // The characters are drawn in before the inversion so that they turn negative with the
  // background. A byte of 30 becomes 225. The cleared WorkBuffer lets the mask effects start from
  // nothing.
  std::memcpy(NextBackGroundBuffer, BackGroundBuffer, ScreenBytes());
  DrawCharacterLayers(NextBackGroundBuffer);
  uint8_t* p = NextBackGroundBuffer;
  for (size_t i = 0, n = ScreenBytes(); i < n; ++i) p[i] = uint8_t(255 - p[i]);
}

bool StepNegaEffect() {
  const int32_t s = NegaState;
  const int32_t step = NegaStep;
  if (s & (2 | 4)) {
    // A step of 0 or less gives 256, past the end of the fade, so the effect completes at once
    // instead of never ending.
    const int32_t level = step > 0 ? LevelAt(Since(TransitionStartTime), step) : 256;
    if (s & 2) {
      if (level > 255)
        EndNega(1, 255);
      else
        NegaLevel = std::max(level, 0);
    } else if (255 - level < 0) {
      EndNega(0, 0);
    } else {
      NegaLevel = std::min(255 - level, 255);
    }
    return true;
  }
  if (!(s & (8 | 0x10 | 0x100 | 0x200))) return true;
  const bool ready = step > 0 && WorkBuffer && RuleMaskBuffer;
  uint8_t* mask = WorkBuffer;
  if (s & 8) {
    // When a buffer is missing or the step is not positive, 256 carries any level from 0 to 255
    // past the end, so the wipe finishes in this call.
    NegaLevel -= ready ? step : 256;
    if (NegaLevel < 0) {
      FillMask(mask, 255);
      EndNega(1, 255);
    } else {
      SetFrom(mask, NegaLevel, 255);
    }
  } else if (s & 0x10) {
    NegaLevel += ready ? step : 256;
    if (NegaLevel > 254) {
      EndNega(0, 0);
    } else {
      SetUpTo(mask, NegaLevel, 0);
    }
  } else if (s & 0x100) {
    if (!ready) {
      FillMask(mask, 255);
      EndNega(1, 255);
      return true;
    }
    NegaLevel -= step;
    // Small steps may leave some bytes short of 255, so the mask is filled completely once the
    // floor is reached.
    if (NegaLevel <= AdditiveFloor(step)) {
      FillMask(mask, 255);
      EndNega(1, 255);
    } else {
      Raise(mask, NegaLevel, step);
    }
  } else {
    if (!ready) {
      EndNega(0, 0);
      return true;
    }
    NegaLevel += step;
    // The level runs on past 255 so that the bytes with the highest rule, which are reached last,
    // are also lowered many times. At step 10 the effect ends at 505.
    if (NegaLevel >= 255 + (255 - 255 % step)) {
      EndNega(0, 0);
    } else {
      // Lower takes only rules below its level, so one is added to include bytes whose rule equals
      // NegaLevel.
      Lower(mask, NegaLevel + 1, step);
    }
  }
  return true;
}

bool StepMaskTransition() {
  SceneLockGuard lock;
  TransitionRecord& r = Rec(kRecMaskChange);
  const int32_t s = r.State;
  if (!(s & (2 | 4 | 8))) return true;
  // A missing buffer ends the change at once: the branches are passed over and the finishing part
  // below still runs.
  bool end = !Ready();
  if (!end && (s & 2)) {
    r.Level -= r.Rate;
    if (r.Rate > 0 && r.Level >= 0)
      CopyByRule(BackGroundBuffer, NextBackGroundBuffer, r.Level);
    else
      end = true;
  } else if (!end && (s & 4)) {
    if (r.Rate > 0) {
      r.Level -= r.Rate;
      if (r.Level > AdditiveFloor(r.Rate))
        Raise(WorkBuffer, r.Level, r.Rate);
      else
        end = true;
    } else {
      end = true;
    }
  } else if (!end) {
    // This kind moves by a fixed 15 and ignores Rate. At -255 even a rule of 0 would get 255, so
    // the whole picture can take over there. From 255 that takes 34 steps.
    r.Level -= 15;
    if (r.Level > -255) {
      SetByDistance(WorkBuffer, r.Level);
    } else {
      end = true;
    }
  }
  if (!end) return true;
  // The background is complete before the state is cleared and EndTransition is called, so nothing
  // that follows the end finds a half-wiped picture.
  CopyNextBackground();
  r.State = 0;
  EndTransition();
  return true;
}

bool StepPatternFade() {
  SceneLockGuard lock;
  TransitionRecord& p = Overlay(kOvlPatternFade);
  TransitionRecord& fade = Rec(kRecScreenFade);
  const int32_t s = p.State;
  const int32_t step = p.Rate;
  uint8_t* mask = WorkBuffer;
  const bool ready = WorkBuffer && RuleMaskBuffer;
  // Bits 2, 4 and 8 fill the mask and leave the screen fade at 255, while 0x200, 0x400 and 0x800
  // empty it and leave the fade at 0. Level is the threshold against the rule picture in all of
  // them.
  if (s & 2) {
    p.Level -= step;
    if (!ready || step <= 0 || p.Level < 0) {
      FillMask(mask, 255);
      // This state holds the finished picture for one more step. The next call finds it, clears it
      // and only then ends the transition.
      p.State = 0x1000000;
      fade.State = 1;
      fade.Level = 255;
    } else {
      SetFrom(mask, p.Level, 255);
    }
  } else if (s & 4) {
    if (ready && step > 0) p.Level -= step;
    // The level falls only when the step can be drawn. Otherwise, as at the floor, the mask is
    // filled and the transition ends in this same call.
    if (ready && step > 0 && p.Level > AdditiveFloor(step)) {
      Raise(mask, p.Level, step);
    } else {
      FillMask(mask, 255);
      fade.State = 1;
      fade.Level = 255;
      p.State = 0;
      EndTransition();
    }
  } else if (s & 8) {
    p.Level -= 15;
    if (ready && p.Level > -255) {
      SetByDistance(mask, p.Level);
    } else {
      fade.Id = 0;
      p.State = 0x1000000;
      fade.State = 1;
      fade.Level = 255;
    }
  } else if (s & 0x200) {
    p.Level += step;
    if (ready && step > 0 && p.Level < 255) {
      SetUpTo(mask, p.Level, 0);
    } else {
      fade.State = fade.Level = 0;
      p.State = 0x1000000;
    }
  } else if (s & 0x400) {
    p.Level += step;
    if (ready && step > 0 && p.Level < 255 + (255 - 255 % step)) {
      Lower(mask, p.Level, step);
    } else {
      fade.State = fade.Level = fade.Id = 0;
      p.State = 0;
      EndTransition();
    }
  } else if (s & 0x800) {
    p.Level += 15;
    if (ready && p.Level < 255) {
      // The rising level makes the distances shrink: a rule of 200 gets 150 at level 50 and 135 at
      // level 65.
      SetByDistance(mask, p.Level);
    } else {
      fade.State = fade.Level = fade.Id = 0;
      p.State = 0x1000000;
    }
  } else if (s & 0x1000000) {
    p.State = 0;
    EndTransition();
  } else {
    // A state no step knows: ended, so that the script never waits on it.
    p.State = 0;
    EndTransition();
  }
  return true;
}

bool FadeBandIn(uint8_t* frame) {
  TransitionRecord& band = Overlay(kOvlBandFade);
  if (!BackGroundBuffer || !NextBackGroundBuffer) return true;
  // A Level of 255 or more skips the timing and goes straight to the finish below.
  int32_t level = band.Level >= 255 ? 256 : LevelAt(Since(TransitionStartTime), band.Rate);
  const Band b = BandRect(band);
  if (level >= 256 || band.Rate <= 0) {
    if (b.w > 0)
      for (int y = b.y0; y < b.y1; ++y) {
        const size_t o = PixelOffset(b.x0, y);
        // The finished band is written into the background itself, so that it stays there after
        // State is cleared.
        BlendSpan(BackGroundBuffer + o, NextBackGroundBuffer + o, b.w * 3, 255);
      }
    band.State = 0;
    band.Level = 255;
    AtomicStore(ScriptRuns, uint8_t(1));
    // Brought back to 255 so that the frame of the last call also shows the band in full.
    level = 255;
  }
  level = std::clamp(level, 0, 255);
  if (frame && b.w > 0 && level > 0)
    for (int y = b.y0; y < b.y1; ++y) {
      const size_t o = PixelOffset(b.x0, y);
      BlendSpan(frame + o, NextBackGroundBuffer + o, b.w * 3, level);
    }
  return true;
}

bool StepSlideTransition(uint8_t* frame) {
  TransitionRecord& r = Rec(kRecBackgroundChange);
  if (!frame || !BackGroundBuffer || !NextBackGroundBuffer) {
    r.Level = 0;
    return false;
  }
  const int w = ScreenWidth, h = ScreenHeight;
  const int bytes = w * h * 3;
  const uint8_t* old_picture = BackGroundBuffer;
  const uint8_t* new_picture = NextBackGroundBuffer;
  // Level holds the direction of the slide here: 1 left, 2 right, 3 up, 4 down. With 0 the new
  // picture is simply drawn and the result is true. Other values are reset to 0 and give false, as
  // the end of a slide does.
  const int32_t kind = r.Level;
  if (kind < 1 || kind > 4) {
    if (kind == 0) {
      BlendSpan(frame, new_picture, bytes, 255);
      return true;
    }
    r.Level = 0;
    BlendSpan(frame, new_picture, bytes, 255);
    return false;
  }
  // Columns move by whole blend spans of 8 pixels.
  const int64_t rate = std::max<int64_t>(r.Rate, 1);
  // Sideways slides round the rate up, so 5 becomes 8 and 9 becomes 16, because SlideRow drops a
  // rest of fewer than 8 pixels. Rows are copied whole and need no rounding.
  const int64_t s = kind <= 2 ? (rate + 7) / 8 * 8 : rate;
  bool end = false;
  switch (kind) {
    case 1: {
      const int shown = int(std::min<int64_t>(int64_t(r.SourceX) + s, w));
      end = shown >= w;
      r.SourceX = shown;
      r.Width = shown;
      r.X = w - shown;
      if (!end)
        for (int y = 0; y < h; ++y) {
          // With w = 800 and shown = 80, the old columns 80..799 move to 0..719 and the new
          // columns 0..79 fill 720..799.
          SlideRow(frame, y, 0, old_picture, y, shown, w - shown);
          SlideRow(frame, y, w - shown, new_picture, y, 0, shown);
        }
      break;
    }
    case 2: {
      const int shown = int(std::min<int64_t>(int64_t(r.X) + s, w));
      end = shown >= w;
      r.X = shown;
      r.SourceX = shown;
      r.Width = w - shown;
      if (!end)
        for (int y = 0; y < h; ++y) {
          // The new picture comes in from the left with its right edge first, so its source column
          // is w - shown.
          SlideRow(frame, y, shown, old_picture, y, 0, w - shown);
          SlideRow(frame, y, 0, new_picture, y, w - shown, shown);
        }
      break;
    }
    case 3: {
      const int shown = int(std::min<int64_t>(int64_t(r.Y) + s, h));
      end = shown >= h;
      r.Y = shown;
      r.Height = shown;
      if (!end) {
        // The old picture moves up by the rows shown, and the new one follows from the bottom with
        // its top row first.
        for (int y = 0; y < h - shown; ++y) SlideRow(frame, y, 0, old_picture, y + shown, 0, w);
        for (int y = h - shown; y < h; ++y) SlideRow(frame, y, 0, new_picture, y - (h - shown), 0, w);
      }
      break;
    }
    default: {
      // Y counts the rows still to come, so it falls where kind 3 lets it rise. With h = 600 and
      // rest = 560, the new rows 560..599 stand at the top and the old picture starts at row 40.
      const int rest = int(std::max<int64_t>(int64_t(r.Y) - s, 0));
      end = rest <= 0;
      r.Y = rest;
      r.Height = h - rest;
      if (!end) {
        for (int y = r.Height; y < h; ++y) SlideRow(frame, y, 0, old_picture, y - r.Height, 0, w);
        for (int y = 0; y < h - rest; ++y) SlideRow(frame, y, 0, new_picture, y + rest, 0, w);
      }
      break;
    }
  }
  if (!end) return true;
  // The last step draws no partial slide but the whole new picture. With Level at 0, later calls
  // keep drawing that picture.
  r.Level = 0;
  BlendSpan(frame, new_picture, bytes, 255);
  return false;
}
