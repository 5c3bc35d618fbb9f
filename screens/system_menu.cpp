// The system menu: its definition reader, entry animation, fades, composer and pointer handlers.
#include "screens/system_menu.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/compositor_internal.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "input/pointer_input.h"
#include "input/system_commands.h"
#include "media/sound_dispatcher.h"
#include "platform/clock.h"
#include "scene/transition.h"
#include "screens/definition_reader.h"
#include "script/script_store.h"
#include "state/game_state.h"
#include "state/modes.h"
#include "state/screen_buffers.h"
#include "state/script_state.h"
#include "state/system_menu.h"
#include "state/transitions.h"

namespace {

using Args = DefinitionArgs;

constexpr DefinitionRules kSystemMenuRules{"system menu", kMaxDefinitionInts, MissingDefinition::Silent,
                                         kMissingDefinitionCode, "End"};

// Conditions of the definition; entries outside their tables fail.
bool FlagSet(int32_t i) { return uint32_t(i) < uint32_t(kFlagCount) && FlagTable[i] != 0; }
// The unsigned casts fold the negative test into the upper bound: bank -1 turns into a huge number
// and fails.
bool OmakeSet(int32_t bank, int32_t i) {
  return uint32_t(bank) < uint32_t(kOmakeBanks) && uint32_t(i) < uint32_t(kOmakeEntries) && OmakeTable[bank][i] != 0;
}
bool CountIs(int32_t i, int32_t v) { return uint32_t(i) < uint32_t(kCountCount) && CountTable[i] == v; }
// flag_on/flag, bank_on/entry (bank bank_on - 1), count/value: each checked when its first is non-zero.
bool ConditionsHold(const int32_t* a) {
  // Six numbers form three optional tests that must hold together: {1, 4, 0, 0, 0, 0} asks for
  // flag 4 alone. bank_on is both switch and index, so 1 means bank 0.
  if (a[0] != 0 && !FlagSet(a[1])) return false;
  if (a[2] != 0 && !OmakeSet(a[2] - 1, a[3])) return false;
  if (a[4] != 0 && !CountIs(a[4], a[5])) return false;
  return true;
}
// DrawNumber has places for three digits, hence the limit of 999.
int32_t ClampNumber(int32_t v) { return std::clamp(v, 0, 999); }

SystemMenuObjectRecord* MenuObject(int32_t k) {
  return uint32_t(k) < uint32_t(kSystemMenuObjectCount) ? &SystemMenuObject[k] : nullptr;
}
// CreateMenuObject stores the pin number unchecked, so the range is tested here at each use and a
// bad one gives null. Looking it up this late also lets a definition list pins after the objects
// that use them.
const SystemMenuPinRecord* PinOf(const SystemMenuObjectRecord& o) {
  return uint32_t(o.Pin) < uint32_t(kSystemMenuPinCount) ? &SystemMenuPin[o.Pin] : nullptr;
}

void SetPinObject(const Args& s, DefinitionRun&) {
  if (uint32_t(s.a[7]) >= uint32_t(kSystemMenuPinCount)) return;
  SystemMenuPin[s.a[7]] = {s.a[0], s.a[1], s.a[2], s.a[3], s.a[4], s.a[5], s.a[6]};
}
void SetFadePattern(const Args& s, DefinitionRun&) {
  // Takes effect only when the screen fade already carries the pattern bit, so that bit must be
  // set before the definition is run.
  if (!(Rec(kRecScreenFade).State & kFadePatternBit)) return;
  TransitionRecord& p = Overlay(kOvlPatternFade);
  p.Rate = s.a[0];
  ScriptRuns = 0;
  CurrentTransition = kRecScreenFade;
  p.Level = 0;
  // Indexed by the second argument, 0 to 4; another value, negative ones included, falls back to
  // kPatternCut.
  static constexpr int32_t kWords[] = {kPatternCut, kPatternSoft, kPatternCutAlt, kPatternSoftAlt, kPatternReverse};
  p.State = uint32_t(s.a[1]) < 5u ? kWords[s.a[1]] : kPatternCut;
}
void SetSelectSE(const Args& s, DefinitionRun&) { SelectSe = s.a[0]; }
void CreateMenuObject(const Args& s, DefinitionRun&) {
  SystemMenuObjectRecord* o = MenuObject(s.a[11]);
  // Conditions are tested once, while the definition is read. A flag that changes later does not
  // alter the menu until the definition is loaded again.
  if (!o || !ConditionsHold(s.a + 5)) return;
  o->TargetX = o->X = s.a[0];
  o->TargetY = o->Y = s.a[1];
  o->Pin = s.a[2];
  o->Label = s.a[3];
  o->Alpha = 255;
  // With a zero label and a non-zero fifth argument the object is drawn but cannot be chosen,
  // since clicks look for a label. With both zero this line does not make it present.
  if (s.a[3] != 0 || s.a[4] != 0) o->State = kSystemMenuObjectPresent;
}
void AddMenuRoll(const Args& s, DefinitionRun&) {
  const SystemMenuObjectRecord* o = MenuObject(s.a[0]);
  // The object must be present already, so its CreateMenuObject has to come earlier in the
  // definition. The roll shares the object's index.
  if (!o || o->State == kSystemMenuObjectNone || !ConditionsHold(s.a + 3)) return;
  SystemMenuRoll[s.a[0]] = {s.a[1], s.a[2], 1};
}
// A button the definition leaves out keeps Enabled at 0 from ClearSystemMenu, and is then neither
// drawn nor hit.
void MenuButton(SystemMenuButtonRecord& b, const int32_t* a) {
  b.X = a[0];
  b.Y = a[1];
  b.Width = a[2];
  b.Height = a[3];
  b.SourceX = a[4];
  b.SourceY = a[5];
  b.HoverSourceX = a[6];
  b.HoverSourceY = a[7];
  b.Enabled = 1;
}
void CreateSaveMenu(const Args& s, DefinitionRun&) { MenuButton(SystemMenuSave, s.a); }
void CreateLoadMenu(const Args& s, DefinitionRun&) { MenuButton(SystemMenuLoad, s.a); }
void CreateExitMenu(const Args& s, DefinitionRun&) { MenuButton(SystemMenuExit, s.a); }
void CreateSysMenu(const Args& s, DefinitionRun&) { MenuButton(SystemMenuSystem, s.a); }
void CreateSprObject(const Args& s, DefinitionRun&) {
  if (uint32_t(s.a[6]) >= uint32_t(kSystemMenuSpriteCount)) return;
  // Sprites and numbers share one table, so a later entry for the same slot replaces an earlier
  // one of either kind.
  SystemMenuSprite[s.a[6]] = {s.a[0], s.a[1], s.a[2], s.a[3], 0, kSystemMenuSprite, s.a[4], s.a[5]};
}
void CreateValObject(const Args& s, DefinitionRun&) {
  if (uint32_t(s.a[7]) >= uint32_t(kSystemMenuSpriteCount)) return;
  // The count is read here once and the menu shows that snapshot; an index outside the table shows
  // 0.
  const int32_t n = uint32_t(s.a[6]) < uint32_t(kLCountCount) ? LCountTable[s.a[6]] : 0;
  SystemMenuSprite[s.a[7]] = {s.a[0], s.a[1], s.a[2], s.a[3], ClampNumber(n), kSystemMenuNumber, s.a[4], s.a[5]};
}
void SetMemoryMode(const Args&, DefinitionRun&) { MemoryMode = 1; }
void End(const Args&, DefinitionRun& run) { run.ended = true; }

constexpr DefinitionKeyword kSystemMenuKeywords[] = {
    {"SetPinObject", SetPinObject},       {"SetFadePattern", SetFadePattern}, {"SetSelectSE", SetSelectSE},
    {"CreateMenuObject", CreateMenuObject}, {"AddMenuRoll", AddMenuRoll},     {"CreateSaveMenu", CreateSaveMenu},
    {"CreateLoadMenu", CreateLoadMenu},   {"CreateExitMenu", CreateExitMenu}, {"CreateSysMenu", CreateSysMenu},
    {"CreateSprObject", CreateSprObject}, {"CreateValObject", CreateValObject},
    {"SetMemoryMode", SetMemoryMode},     {"End", End},
};

// Must run before a definition is read: the keywords fill only the slots they name, and the others
// would keep the previous menu's entries.
void ClearSystemMenu() {
  std::memset(SystemMenuObject, 0, sizeof SystemMenuObject);
  std::memset(SystemMenuRoll, 0, sizeof SystemMenuRoll);
  std::memset(SystemMenuPin, 0, sizeof SystemMenuPin);
  std::memset(SystemMenuSprite, 0, sizeof SystemMenuSprite);
  for (SystemMenuButtonRecord* b : {&SystemMenuSave, &SystemMenuLoad, &SystemMenuExit, &SystemMenuSystem})
    *b = SystemMenuButtonRecord{};
  MemoryPicture = SubMenuOpen = MemoryMode = 0;
  MemoryPictureRows = 0;
  // -1 matches no object, so the first hover decodes its roll picture even for object 0.
  SystemMenuRollShown = -1;
}

// The entry kind; one outside 0-3 acts as none.
int32_t EntryKind() {
  const int32_t k = Rec(kRecScreenObjects).Id;
  return k >= kEntryNone && k <= kEntryRiseAll ? k : kEntryNone;
}
// The screen-objects record's Rate serves as the entry phase: 0 means the start positions are
// still to be set, 1 means the objects are moving. The animations here take it from 0 to 1 and do
// not put it back.
int32_t& EntryPhase() { return Rec(kRecScreenObjects).Rate; }
// The mode a finished fade hands over to: the menu itself, or the entry animation when there is
// one.
int32_t ShownMode() { return EntryKind() == kEntryNone ? kModeSystemMenu : kModeSystemMenuEntry; }

bool Present(const SystemMenuObjectRecord& o) { return o.State != kSystemMenuObjectNone; }

void AnimateDrop() {
  if (EntryPhase() == 0) {
    int k = 0;
    for (SystemMenuObjectRecord& o : SystemMenuObject) {
      if (!Present(o)) continue;
      o.X = o.TargetX;
      // Start heights run -60, -120 down to -300 and repeat after five present objects. At 30 a
      // step the first of a group reaches row 0 after two steps and the fifth after ten, which
      // staggers the fall.
      o.Y = -60 * (k + 1);
      k = (k + 1) % 5;
      o.Alpha = 255;
      o.State = kSystemMenuObjectDropping;
    }
    EntryPhase() = 1;
    return;
  }
  bool dropping = false;
  for (SystemMenuObjectRecord& o : SystemMenuObject) {
    if (o.State != kSystemMenuObjectDropping) continue;
    // A target below the screen stops at the bottom row.
    const int32_t target = std::min(o.TargetY, ScreenHeight - 1);
    o.Y += 30;
    // Overshoot is cut back to the target: from -60 towards 50 the steps are -30, 0, 30, then 60,
    // which becomes 50.
    if (o.Y >= target) {
      o.Y = target;
      o.State = kSystemMenuObjectPresent;
    } else {
      dropping = true;
    }
  }
  // Also reached when the menu has no present objects, so an empty menu still leaves the entry
  // mode.
  if (!dropping) GameMode = kModeSystemMenu;
}

// Fades objects in while they come down their last 30 pixels, at most per_step of them moving in
// one call. The first ones still rising in table order move, and the next start as those arrive.
void AnimateRise(int per_step) {
  if (EntryPhase() == 0) {
    for (SystemMenuObjectRecord& o : SystemMenuObject) {
      if (!Present(o)) continue;
      o.X = o.TargetX;
      o.Y = o.TargetY - 30;
      o.Alpha = 0;
      o.State = kSystemMenuObjectRising;
    }
    EntryPhase() = 1;
    return;
  }
  int moved = 0;
  for (SystemMenuObjectRecord& o : SystemMenuObject) {
    if (moved >= per_step) break;
    if (o.State != kSystemMenuObjectRising) continue;
    ++moved;
    // An object takes five steps: 23, 16, 9 and 2 pixels short of the target with alpha 60, 120,
    // 180 and 240, then the overshoot snaps it to the target at 255.
    o.Y += 7;
    o.Alpha += 60;
    if (o.Y >= o.TargetY) {
      o.Y = o.TargetY;
      o.Alpha = 255;
      o.State = kSystemMenuObjectPresent;
    }
  }
  // moved is 0 once no object is rising, so the mode changes on the call after the last arrival.
  if (moved == 0) GameMode = kModeSystemMenu;
}

// Pieces of the parts sheet, the roll sheet and the strip sheet.
void SheetPiece(uint8_t* color, uint8_t* mask, const BlitPlane& target, int64_t x, int64_t y, int64_t sx, int64_t sy,
                int64_t w, int64_t h, int level) {
  // Level 0 draws nothing, which keeps objects that wait for their turn in AnimateRise invisible.
  if (!color || !mask || h <= 0 || level <= 0) return;
  const BlitPlane c = ScreenPlane(color), m = ScreenPlane(mask);
  CopyRect(target, x, y, c, &m, sx, sy, w, h, std::min(level, 255));
}
void PartsPiece(int64_t x, int64_t y, int64_t sx, int64_t sy, int64_t w, int64_t h) {
  SheetPiece(LayerImage0, LayerMask0, FramePlane(), x, y, sx, sy, w, h, 255);
}

bool Wide800() { return ScreenWidth == 800; }

// The highlight: record 7 with X, Y, SourceX, SourceY, Width, Height and State (shown).
void ShowHighlight(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
  // Only records the rectangle and its source; DrawMenuBody paints it from the parts sheet on a
  // later draw while State is non-zero.
  TransitionRecord& r = Rec(kRecHoverHighlight);
  r.X = x;
  r.Y = y;
  r.Width = w;
  r.Height = h;
  r.SourceX = sx;
  r.SourceY = sy;
  r.State = 1;
}
void HideHighlight() { Rec(kRecHoverHighlight).State = 0; }

void DrawNumber(const SystemMenuSpriteRecord& n) {
  const int32_t v = ClampNumber(n.Number);
  const int h = v / 100, t = (v / 10) % 10, u = v % 10;
  // The digits 0 to 9 lie side by side in the sheet: with SourceX 100 and Width 30, digit 3 is
  // taken from x 190.
  auto digit = [&](int64_t x, int d) { PartsPiece(x, n.Y, n.SourceX + int64_t(d) * n.Width, n.SourceY, n.Width, n.Height); };
  if (v >= 100) digit(n.X, h);
  // A zero in the tens is drawn only after a hundreds digit: 305 shows 3, 0, 5, while 5 shows the
  // units alone. Each digit keeps its own column, so numbers line up on the right.
  if (t != 0 || v >= 100) digit(int64_t(n.X) + 31, t);
  digit(int64_t(n.X) + (Wide800() ? 62 : 69), u);
}

void DrawButton(const SystemMenuButtonRecord& b) {
  if (b.Enabled) PartsPiece(b.X, b.Y, b.SourceX, b.SourceY, b.Width, b.Height);
}

void DrawMenuBody() {
  // During the entry animation the objects are drawn, but the buttons and sprites wait for the
  // menu mode.
  const bool interactive = GameMode == kModeSystemMenu;
  for (int n = 0; n < kSystemMenuObjectCount; ++n) DrawSystemMenuObject(n, FramePlane());
  if (interactive) {
    for (const SystemMenuButtonRecord* b : {&SystemMenuSave, &SystemMenuLoad, &SystemMenuExit, &SystemMenuSystem})
      DrawButton(*b);
    for (const SystemMenuSpriteRecord& s : SystemMenuSprite)
      if (s.Kind == kSystemMenuSprite) PartsPiece(s.X, s.Y, s.SourceX, s.SourceY, s.Width, s.Height);
  }
  const int32_t hover = SystemMenuHover;
  // A hover of -1 also lands here through the unsigned cast. Without a roll to show, the fixed
  // panel is drawn, and memory mode takes it from another source row and adds the numbers.
  if (uint32_t(hover) >= uint32_t(kSystemMenuRollCount) || !SystemMenuRoll[hover].Enabled) {
    if (Wide800()) PartsPiece(172, 434, 341, MemoryMode ? 370 : 202, 456, 166);
    else PartsPiece(225, 540, 456, MemoryMode ? 399 : 189, 568, 210);
    if (MemoryMode)
      for (const SystemMenuSpriteRecord& s : SystemMenuSprite)
        if (s.Kind == kSystemMenuNumber) DrawNumber(s);
  } else {
    // At 800 wide the strips are 300 rows each, so strip 2 starts at row 600. At the other size
    // the value only chooses between rows 107 and 491.
    const int32_t strip = SystemMenuRoll[hover].Strip;
    if (Wide800())
      SheetPiece(LayerImage1, LayerMask1, FramePlane(), 0, 300, 0, int64_t(strip) * 300, 800, 300, 255);
    else SheetPiece(LayerImage1, LayerMask1, FramePlane(), 0, 491, 0, strip != 0 ? 491 : 107, 1024, 277, 255);
  }
  const TransitionRecord& h = Rec(kRecHoverHighlight);
  // Drawn last in the body, so it covers the normal picture of the object or button beneath it.
  if (h.State != 0) PartsPiece(h.X, h.Y, h.SourceX, h.SourceY, h.Width, h.Height);
}

void DrawMemoryPicture() {
  if (!MemoryPicture) return;
  // The picture slides up from the bottom edge, its top rows first. Each draw adds 80 rows for the
  // next one: 1 after a click, then 81, 161 and on to the screen height.
  const int32_t n = std::clamp(MemoryPictureRows, 0, ScreenHeight);
  SheetPiece(LayerImage2, LayerMask2, FramePlane(), 0, ScreenHeight - n, 0, 0, ScreenWidth, n, 255);
  MemoryPictureRows = std::min(n + 80, ScreenHeight);
}

void DrawFade() {
  const TransitionRecord& fade = Rec(kRecScreenFade);
  if (fade.State == 0 || !PartsMask) return;
  // PartsMask is the covering picture here, not a mask; Choose fills it with zeros to make it
  // black. Either WorkBuffer or the fade level decides how strongly it covers.
  const BlitPlane black = ScreenPlane(PartsMask);
  if (fade.State & kFadePatternBit) {
    if (!WorkBuffer) return;
    const BlitPlane mask = ScreenPlane(WorkBuffer);
    CopyRect(FramePlane(), 0, 0, black, &mask, 0, 0, ScreenWidth, ScreenHeight, 255);
  } else {
    CopyRect(FramePlane(), 0, 0, black, nullptr, 0, 0, ScreenWidth, ScreenHeight, fade.Level);
  }
}

// The pattern steps over RuleMaskBuffer into the mask WorkBuffer (grey pixels): each
// pixel's first byte of the rule and of the mask gives the mask's three bytes.
size_t PixelBytes() { return size_t(ScreenWidth) * size_t(ScreenHeight) * 3; }

enum class MaskStep { Cut, Soft, Reverse };

// Cut zeroes a pixel once the level reaches its rule. Soft takes step off the mask at each call
// after the level has passed the rule. Reverse ignores the old mask while the rule is at or above
// the level: rule 200 gives 185 at level 15 and 5 at level 195, then keeps that 5.
uint8_t MaskStepOf(MaskStep kind, int r, int m, int32_t level, int32_t step) {
  switch (kind) {
    case MaskStep::Cut: return uint8_t(r <= level ? 0 : m);
    case MaskStep::Soft: return uint8_t(r < level ? (m > step ? m - step : 0) : m);
    case MaskStep::Reverse: return uint8_t(r >= level ? r - level : m);
  }
  return uint8_t(m);
}

#if defined(__x86_64__) || defined(__i386__)
// Lets these functions use SSSE3 while the rest of the file is built for the baseline processor,
// so they may run only after HasSsse3 has returned true.
#define VNRT_SSSE3 __attribute__((target("ssse3")))

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

// The first bytes of 16 pixels (48 bytes) in one register.
VNRT_SSSE3 inline __m128i FirstBytes(const uint8_t* p) {
  // The first register holds the first bytes of pixels 0 to 5, the second those of 6 to 10 and the
  // third those of 11 to 15. An index of -1 makes the shuffle write zero, so the three partial
  // results can be joined with OR.
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
  const __m128i ka = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i kb = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
  const __m128i kc = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, ka), _mm_shuffle_epi8(b, kb)), _mm_shuffle_epi8(c, kc));
}

// Each of 16 bytes three times over 48 bytes.
VNRT_SSSE3 inline void StoreTripled(uint8_t* p, __m128i v) {
  // Pixels 5 and 10 straddle the registers: pixel 5 has one byte in the first store and two in the
  // second, pixel 10 two in the second and one in the third.
  const __m128i ka = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i kb = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m128i kc = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi8(v, ka));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), _mm_shuffle_epi8(v, kb));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), _mm_shuffle_epi8(v, kc));
}

// 16 pixels a step for levels 1 to 255 (the byte compares need them there); returns the
// pixels done.
VNRT_SSSE3 size_t StepMaskSsse3(MaskStep kind, int32_t level, int32_t step, size_t n, const uint8_t* rule,
                                uint8_t* mask) {
  // Returning 0 leaves the whole picture to the scalar loop. At level 0, level - 1 would wrap to
  // 255 and match each rule, and PatternSoft runs to levels such as 300 that do not fit a byte.
  if (level < 1 || level > 255 || step < 0 || step > 255) return 0;
  const __m128i lv = _mm_set1_epi8(char(level)), below = _mm_set1_epi8(char(level - 1));
  const __m128i st = _mm_set1_epi8(char(step));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i r = FirstBytes(rule + 3 * i), m = FirstBytes(mask + 3 * i);
    __m128i v;
    if (kind == MaskStep::Cut) {
      // SSE2 has no unsigned byte compare, so min(r, level) == r stands for r <= level; the pixels
      // that match are cleared.
      v = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_min_epu8(r, lv), r), m);
    } else if (kind == MaskStep::Soft) {
      // r < level is written as r <= level - 1, which is why level must be at least 1.
      const __m128i hit = _mm_cmpeq_epi8(_mm_min_epu8(r, below), r);
      // The saturating subtraction stops at 0, as the m > step test does in MaskStepOf.
      v = _mm_or_si128(_mm_and_si128(hit, _mm_subs_epu8(m, st)), _mm_andnot_si128(hit, m));
    } else {
      const __m128i hit = _mm_cmpeq_epi8(_mm_max_epu8(r, lv), r);
      v = _mm_or_si128(_mm_and_si128(hit, _mm_sub_epi8(r, lv)), _mm_andnot_si128(hit, m));
    }
    StoreTripled(mask + 3 * i, v);
  }
  return i;
}
#endif

void StepMask(MaskStep kind, int32_t level, int32_t step) {
  const size_t n = size_t(ScreenWidth) * size_t(ScreenHeight);
  const uint8_t* rule = RuleMaskBuffer;
  uint8_t* mask = WorkBuffer;
  size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
  // The loop below goes on from i: it finishes the last pixels that do not fill a group of 16, or
  // does the whole picture when i is 0. Both paths must give the same bytes, so a change to
  // MaskStepOf needs the same change in StepMaskSsse3.
  if (HasSsse3()) i = StepMaskSsse3(kind, level, step, n, rule, mask);
#endif
  for (; i < n; ++i) {
    const uint8_t v = MaskStepOf(kind, rule[3 * i], mask[3 * i], level, step);
    mask[3 * i] = v;
    mask[3 * i + 1] = v;
    mask[3 * i + 2] = v;
  }
}
void PatternCut(int32_t level) { StepMask(MaskStep::Cut, level, 0); }
void PatternSoft(int32_t level, int32_t step) { StepMask(MaskStep::Soft, level, step); }
void PatternReverse(int32_t level) { StepMask(MaskStep::Reverse, level, 0); }

void StepPatternFade(TransitionRecord& fade) {
  TransitionRecord& p = Overlay(kOvlPatternFade);
  // The end is marked in one call and carried out in the next, so the last mask stays in force
  // between the two.
  if (p.State == kPatternDone) {
    fade.State = fade.Level = 0;
    p.State = 0;
    CurrentTransition = 0;
    GameMode = ShownMode();
    return;
  }
  if (!RuleMaskBuffer || !WorkBuffer) {
    // Without the buffers there is nothing to step, and marking the fade done lets the next call
    // release the menu.
    p.State = kPatternDone;
    return;
  }
  // A rate of 0 would never advance the level and would divide by zero in the soft rule's end
  // test.
  const int32_t step = std::clamp(p.Rate, 1, 255);
  switch (p.State) {
    case kPatternSoft:
    case kPatternSoftAlt: {
      p.Level += step;
      PatternSoft(p.Level, step);
      // The last pixels to clear have rule 255, which is first passed above level 255 and then
      // needs several more steps. With step 50 the limit is 5 * 50 + 255 = 505: such a pixel is
      // first hit at 300, falls from 255 to 5 by 500 and reaches 0 at 550, where the fade ends.
      if (p.Level >= (255 / step) * step + 255) p.State = kPatternDone;
      return;
    }
    case kPatternReverse:
      p.Level += 15;
      PatternReverse(p.Level);
      break;
    default:  // 0x200, 0x1200, and a word no rule steps
      p.Level += step;
      PatternCut(p.Level);
      break;
  }
  // From level 255 on the cut rule has reached the largest rule byte; with step 100 that happens
  // at 300, on the third call.
  if (p.Level > 254) p.State = kPatternDone;
}

// Tests against the target position, so an object still moving is hit where it will come to rest.
// The area is inset by 3 pixels at the sides and 11 at the bottom: target 100 and width 60 at
// scale 1 accept x from 104 to 157.
bool HitObject(int x, int y, const SystemMenuObjectRecord& o, float s) {
  const SystemMenuPinRecord* pin = PinOf(o);
  if (!pin) return false;
  return (o.TargetX + 3.0f) * s < x && x <= (float(o.TargetX) + pin->Width - 3) * s && o.TargetY * s < y &&
         y <= (float(o.TargetY) + pin->Height - 11) * s;
}
// The first present object under the point (with a label when `labelled`), or -1.
int ObjectAt(int x, int y, bool labelled) {
  const float s = PointerScale();
  for (int i = 0; i < kSystemMenuObjectCount; ++i) {
    const SystemMenuObjectRecord& o = SystemMenuObject[i];
    if (!Present(o) || (labelled && o.Label == 0)) continue;
    if (HitObject(x, y, o, s)) return i;
  }
  return -1;
}

// A fixed area: window points unscaled with both ends at 800 wide, else scaled without the lower end.
bool InArea(int x, int y, int x0, int x1, int y0, int y1) {
  if (Wide800()) return x >= x0 && x <= x1 && y >= y0 && y <= y1;
  const float s = PointerScale();
  return x0 * s < x && x <= x1 * s && y0 * s < y && y <= y1 * s;
}
bool InSubMenuArea(int x, int y) { return Wide800() ? InArea(x, y, 578, 609, 450, 480) : InArea(x, y, 730, 770, 567, 607); }
bool InMemoryAreaClick(int x, int y) { return Wide800() ? InArea(x, y, 486, 558, 466, 491) : InArea(x, y, 670, 766, 642, 674); }
bool InMemoryAreaHover(int x, int y) { return Wide800() ? InArea(x, y, 487, 559, 466, 491) : InArea(x, y, 670, 766, 642, 674); }

struct MenuCommand {
  const SystemMenuButtonRecord* button;
  int command;
};
// ButtonAt tries these in order, so where two enabled buttons overlap the earlier entry wins.
const MenuCommand kButtons[] = {{&SystemMenuSave, kCommandSaveScreen},
                                {&SystemMenuLoad, kCommandLoadScreen},
                                {&SystemMenuSystem, kCommandOption},
                                {&SystemMenuExit, kCommandTitle}};
const SystemMenuButtonRecord* ButtonAt(int x, int y, int* command) {
  const float s = PointerScale();
  for (const MenuCommand& c : kButtons) {
    const SystemMenuButtonRecord& b = *c.button;
    if (b.Enabled && HitRect(x, y, b.X, b.Y, b.Width, b.Height, s)) {
      if (command) *command = c.command;
      return &b;
    }
  }
  return nullptr;
}
void ShowButtonHighlight(const SystemMenuButtonRecord& b) {
  ShowHighlight(b.X, b.Y, b.Width, b.Height, b.HoverSourceX, b.HoverSourceY);
}
void ShowObjectHighlight(const SystemMenuObjectRecord& o) {
  // The object must have a valid pin. Callers take it from ObjectAt, whose hit test rejects
  // objects without one.
  const SystemMenuPinRecord& pin = *PinOf(o);
  ShowHighlight(o.TargetX, o.TargetY, pin.Width, pin.Height, pin.HoverSourceX, pin.HoverSourceY);
}

void Choose(const SystemMenuObjectRecord& o) {
  SceneLockGuard lock;
  // The order matters: the highlight must be set before the menu is drawn into the background, and
  // both must come before the mode changes, because DrawSystemMenu leaves out the body in the
  // leaving mode. From then on the frozen picture stands in for the menu.
  ShowObjectHighlight(o);
  DrawSystemMenuToBase();
  // The highlight is part of the background picture by now, so its record can be cleared with the
  // message window's.
  for (int r : {kRecWindow, kRecText, kRecNamePlate, kRecHoverHighlight}) {
    Rec(r).State = 0;
    Rec(r).Level = 0;
  }
  if (PartsMask) std::memset(PartsMask, 0, PixelBytes());
  TransitionRecord& fade = Rec(kRecScreenFade);
  // State 2 is the darkening that StepSystemMenuFade carries up to level 255.
  fade.State = 2;
  fade.Level = 0;
  fade.Rate = 5500;
  TransitionStartTime = NowMs();
  ScriptNumber = o.Label;
  StatementCount = 0;
  MessageIndex = 0;
  // Holds the script while the screen darkens; StepSystemMenuFade sets ScriptRuns to 1 again once
  // the cover is complete.
  ScriptRuns = 0;
  JumpToScript(o.Label);
  GameMode = kModeSystemMenuLeaving;
  if (SelectSe != 0) PlaySoundByCode(kSoundEffect, SelectSe);
  else PlaySoundByCode(kSoundChoose, 9);
}

}  // namespace

bool LoadSystemMenuDefinition(int block) {
  // The old menu is dropped even when the file turns out to be missing; that is also the one
  // result reported as false.
  ClearSystemMenu();
  return RunDefinitionFile(kSystemMenuRules, MakeDefinitionTable(kSystemMenuKeywords), block) !=
         DefinitionStatus::MissingFile;
}

bool RunSystemMenuDefinitionBytes(const char* bytes, size_t size, int block) {
  ClearSystemMenu();
  return RunDefinitionBytes(kSystemMenuRules, MakeDefinitionTable(kSystemMenuKeywords), bytes, size, block);
}

bool AnimateSystemMenu() {
  switch (EntryKind()) {
    case kEntryDrop: AnimateDrop(); break;
    case kEntryRiseThree: AnimateRise(3); break;
    case kEntryRiseAll: AnimateRise(kSystemMenuObjectCount); break;
    default:
      // Without an entry kind the objects go straight to their targets. The mode needs no change,
      // since ShownMode has chosen the menu itself for this case.
      for (SystemMenuObjectRecord& o : SystemMenuObject) {
        if (!Present(o)) continue;
        o.X = o.TargetX;
        o.Y = o.TargetY;
        o.Alpha = 255;
      }
      break;
  }
  return true;
}

bool StepSystemMenuFade() {
  TransitionRecord& fade = Rec(kRecScreenFade);
  if (fade.State == 0) return true;
  if (fade.State & kFadePatternBit) {
    StepPatternFade(fade);
  } else if (fade.State == 2) {
    const int32_t level = LevelOf(fade.Rate);
    fade.Level = std::max(level, 0);
    if (level > 255) {
      fade.Level = 255;
      // State 1 matches neither the darkening nor the lightening branch, so the level stays at 255
      // and DrawFade keeps the screen covered until the state is changed.
      fade.State = 1;
      CurrentTransition = 0;
      ScriptRuns = 1;
      ResetSystemMenuHover();
    }
  } else if (fade.State == 4) {
    // State 4 runs the other way, from 255 down; once it passes 0 the cover is removed and the
    // menu or its entry animation takes over.
    const int32_t level = 255 - LevelOf(fade.Rate);
    fade.Level = std::min(level, 255);
    if (level < 0) {
      fade.Level = 0;
      fade.State = 0;
      GameMode = ShownMode();
    }
  }
  return true;
}

void DrawSystemMenuObject(int n, const BlitPlane& target) {
  if (uint32_t(n) >= uint32_t(kSystemMenuObjectCount)) return;
  const SystemMenuObjectRecord& o = SystemMenuObject[n];
  const SystemMenuPinRecord* pin = PinOf(o);
  // A dropping object above the screen is left out until its top row reaches row 0, not drawn in
  // part.
  if (!Present(o) || !pin || o.Y < 0) return;
  SheetPiece(LayerImage0, LayerMask0, target, o.X, o.Y, pin->SourceX, pin->SourceY, pin->Width, pin->Height,
             std::clamp(o.Alpha, 0, 255));
}

bool DrawSystemMenu() {
  if (!FrameBuffer) return true;
  // The entry animation advances by one step for each draw, and not before the fade has finished,
  // so no movement is lost behind the cover.
  if (GameMode == kModeSystemMenuEntry && EntryKind() != kEntryNone && Rec(kRecScreenFade).State == 0)
    AnimateSystemMenu();
  // The background wipes the previous frame; without this copy moving objects would leave trails.
  if (BackGroundBuffer) std::memcpy(FrameBuffer, BackGroundBuffer, PixelBytes());
  if (!SubMenuOpen && GameMode != kModeSystemMenuLeaving) DrawMenuBody();
  DrawMemoryPicture();
  // Comes last so that it covers the menu and the memory picture alike.
  DrawFade();
  return true;
}

void DrawSystemMenuToBase() {
  DrawSystemMenu();
  if (FrameBuffer && BackGroundBuffer) std::memcpy(BackGroundBuffer, FrameBuffer, PixelBytes());
  // The buffer holds the menu now: a later SetBackGround of the last picture decodes it again.
  BackgroundPictureShown = -1;
}

void ClickSystemMenu(int x, int y) {
  // An open overlay uses up the click: it closes and nothing under it is chosen.
  if (SubMenuOpen) {
    SubMenuOpen = 0;
    return;
  }
  if (MemoryPicture) {
    MemoryPicture = 0;
    return;
  }
  // Objects come before the fixed areas and buttons, so one that overlaps them takes the click.
  const int i = ObjectAt(x, y, true);
  if (i >= 0) return Choose(SystemMenuObject[i]);
  if (InSubMenuArea(x, y)) {
    SubMenuOpen = 1;
    return;
  }
  if (!MemoryMode && InMemoryAreaClick(x, y)) {
    if (Wide800()) ShowHighlight(486, 466, 72, 25, 500, 25);
    else ShowHighlight(671, 642, 96, 32, 638, 32);
    MemoryPicture = 1;
    MemoryPictureRows = 1;
    return;
  }
  int command = 0;
  if (const SystemMenuButtonRecord* b = ButtonAt(x, y, &command)) {
    ShowButtonHighlight(*b);
    DoSystemCommand(GetMainWindow(), command);
  }
}

void HoverSystemMenu(int x, int y) {
  if (SubMenuOpen || MemoryPicture) return;
  // Objects without a label count here, unlike in ClickSystemMenu: they can show a roll picture
  // although they cannot be chosen.
  const int i = ObjectAt(x, y, false);
  if (i >= 0) {
    const SystemMenuObjectRecord& o = SystemMenuObject[i];
    if (o.Label != 0) ShowObjectHighlight(o);
    else HideHighlight();
    const SystemMenuRollRecord& roll = SystemMenuRoll[i];
    if (!roll.Enabled) {
      // An object without a roll puts the fixed panel back in place of the last strip.
      SystemMenuHover = -1;
      return;
    }
    // The roll picture is decoded once for each newly hovered object.
    if (SystemMenuRollShown != i && LayerImage1 && LayerMask1) {
      LoadRgbaImage(roll.Picture, LayerImage1, LayerMask1, ScreenWidth, ScreenHeight);
      SystemMenuRollShown = i;
    }
    SystemMenuHover = i;
    return;
  }
  SystemMenuHover = -1;
  // Off the objects, the areas are tried in the order ClickSystemMenu uses, so the highlight shows
  // what a click would act on.
  if (InSubMenuArea(x, y)) {
    if (Wide800()) ShowHighlight(578, 451, 32, 32, 580, 32);
    else ShowHighlight(731, 567, 40, 40, 742, 40);
  } else if (!MemoryMode && InMemoryAreaHover(x, y)) {
    if (Wide800()) ShowHighlight(487, 466, 72, 25, 500, 25);
    else ShowHighlight(671, 642, 96, 32, 638, 32);
  } else if (const SystemMenuButtonRecord* b = ButtonAt(x, y, nullptr)) {
    ShowButtonHighlight(*b);
  } else {
    HideHighlight();
  }
}

// Undoes one layer at a time: the submenu, then the memory picture, and in memory mode the menu
// itself by way of the title command. False means nothing here used the cancel.
bool CancelSystemMenu() {
  if (SubMenuOpen) {
    SubMenuOpen = 0;
    return true;
  }
  if (MemoryPicture) {
    MemoryPicture = 0;
    return true;
  }
  if (MemoryMode) {
    DoSystemCommand(GetMainWindow(), kCommandTitle);
    return true;
  }
  return false;
}

int GetSystemMenuHover() { return SystemMenuHover; }
bool IsSystemSubMenuOpen() { return SubMenuOpen != 0; }
void ResetSystemMenuHover() {
  // Closes the memory picture too; StepSystemMenuFade calls this when the darkening is complete,
  // so neither remains once the menu has been left.
  MemoryPicture = 0;
  SystemMenuHover = -1;
}
