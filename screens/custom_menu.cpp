// The custom menu: its definition keywords, its pointer handlers and its composer.
#include "screens/custom_menu.h"

#include <cstring>

#include "core/blend.h"
#include "core/compositor_blit.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "input/system_commands.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "screens/definition_reader.h"
#include "screens/menu_hit.h"
#include "script/script_store.h"
#include "state/game_state.h"
#include "state/menu_screens.h"
#include "state/modes.h"
#include "state/parts.h"
#include "state/screen_buffers.h"
#include "state/script_state.h"
#include "state/transitions.h"

namespace {

using Args = DefinitionArgs;

// With the Fatal rule, an unreadable archive raises the fatal missing-file error rather than
// opening an empty menu.
constexpr DefinitionRules kCustomRules{"custom menu", kMaxDefinitionInts, MissingDefinition::Fatal,
                                     kMissingDefinitionCode};
constexpr int32_t kButtonSound = 9;

// The unsigned compare rejects both ends at once: -1 becomes 4294967295 and fails like an index
// past the table. Handlers treat null as "ignore this statement".
CustomMenuAreaRecord* Area(int32_t k) {
  return uint32_t(k) < uint32_t(kCustomMenuAreaCount) ? &CustomMenuArea[k] : nullptr;
}
BlitPlane Screen(uint8_t* p) { return {p, ScreenWidth, ScreenHeight}; }

// A gate of SetMenuConditions and SetSprConditions: a0 0 opens it, else entry a2 of bank a1.
bool Open(const int32_t* a) { return a[0] == 0 || MenuEntrySet(a[1], a[2]); }

// This statement has to come first in a block. It wipes the areas and buttons that the other
// keywords fill, and it loads the background and parts image that SetSprConditions copies between.
void SetCustomMenu(const Args& s, DefinitionRun&) {
  std::memset(CustomMenuArea, 0, sizeof CustomMenuArea);
  CustomMenuSave = CustomMenuLoad = CustomMenuExit = {};
  Rec(kRecBackground).Id = s.a[0];
  Rec(kRecBackgroundChange).Id = s.a[2];
  CustomMenuSes[0] = CustomMenuSes[1] = 0;
  // -1 means the pointer is over nothing, so the first area or button it enters plays its hover
  // sound.
  CustomMenuHover = -1;
  if (BackGroundBuffer) LoadRgbImage(BackGroundBuffer, 0, s.a[0]);
  if (PartsImage && PartsMask) LoadRgbaImage(s.a[1], PartsImage, PartsMask, ScreenWidth, ScreenHeight);
  if (LayerImage0 && LayerMask0) LoadRgbaImage(s.a[2], LayerImage0, LayerMask0, ScreenWidth, ScreenHeight);
}
void CreateMenuArea(const Args& s, DefinitionRun&) {
  if (CustomMenuAreaRecord* r = Area(s.a[5])) {
    r->X = s.a[0];
    r->Y = s.a[1];
    r->Width = s.a[2];
    r->Height = s.a[3];
    r->Label = s.a[4];
    // The area stays out of HitArea until a SetMenuConditions statement with an open gate shows
    // it.
    r->Visible = 0;
  }
}
// The trailing 1 marks the roll as present. Without this statement the area still sounds and
// clicks, but gets no highlight.
void SetMenuRoll(const Args& s, DefinitionRun&) {
  if (CustomMenuAreaRecord* r = Area(s.a[6])) r->Roll = {s.a[0], s.a[1], s.a[2], s.a[3], s.a[4], s.a[5], 1};
}
void SetSprite(const Args& s, DefinitionRun&) {
  if (CustomMenuAreaRecord* r = Area(s.a[6])) r->Sprite = {s.a[0], s.a[1], s.a[2], s.a[3], s.a[4], s.a[5]};
}
// A closed gate leaves Visible as it was, so several statements for one area act as an OR: any
// open gate shows it.
void SetMenuConditions(const Args& s, DefinitionRun&) {
  CustomMenuAreaRecord* r = Area(s.a[3]);
  if (r && Open(s.a)) r->Visible = 1;
}
// A shown sprite is baked into the background at once.
void SetSprConditions(const Args& s, DefinitionRun&) {
  // The copy uses the sprite record as it stands now, so SetSprite for the same area must come
  // earlier in the block. A later SetCustomMenu would load a fresh background over the baked
  // sprite.
  CustomMenuAreaRecord* r = Area(s.a[3]);
  if (!r || !Open(s.a)) return;
  r->SpriteVisible = 1;
  if (!BackGroundBuffer || !PartsImage || !PartsMask) return;
  const CustomMenuSprite& p = r->Sprite;
  const BlitPlane mask = Screen(PartsMask);
  CopyRect(Screen(BackGroundBuffer), p.X, p.Y, Screen(PartsImage), &mask, p.SourceX, p.SourceY, p.Width, p.Height,
           255);
}
void SetSEFile(const Args& s, DefinitionRun&) {
  CustomMenuSes[0] = s.a[0];
  CustomMenuSes[1] = s.a[1];
  LoadCustomMenuSes(s.a[0], s.a[1]);
}
void Button(MenuPiece& b, const int32_t* a) { b = {a[0], a[1], a[2], a[3], a[4], a[5], 1}; }
void SetMenuSave(const Args& s, DefinitionRun&) { Button(CustomMenuSave, s.a); }
void SetMenuLoad(const Args& s, DefinitionRun&) { Button(CustomMenuLoad, s.a); }
void SetMenuExit(const Args& s, DefinitionRun&) { Button(CustomMenuExit, s.a); }

constexpr DefinitionKeyword kCustomKeywords[] = {
    {"SetCustomMenu", SetCustomMenu},         {"CreateMenuArea", CreateMenuArea},
    {"SetMenuRoll", SetMenuRoll},             {"SetSprite", SetSprite},
    {"SetMenuConditions", SetMenuConditions}, {"SetSprConditions", SetSprConditions},
    {"SetSEFile", SetSEFile},                 {"SetMenuSave", SetMenuSave},
    {"SetMenuLoad", SetMenuLoad},             {"SetMenuExit", SetMenuExit},
};
constexpr DefinitionTable kCustomTable = MakeDefinitionTable(kCustomKeywords);

// Runs before the block is looked up, so the mode and block number change even when the archive or
// the block turns out to be absent.
void BeginCustomMenu(int n) {
  CustomMenuBlock = n;
  std::memset(MenuButtonTable, 0, sizeof(PartRecord) * kMenuButtonCount);
  GameMode = kModeCustomMenu;
}

// X·s < x <= (X + W)·s; with `bottom_in` false the bottom edge is out as well.
bool Hit(int x, int y, int32_t rx, int32_t ry, int32_t rw, int32_t rh, bool bottom_in = true) {
  // The sums are widened to 64 bits so that a large position plus size cannot overflow. At scale
  // 1.5 an area with X 100 and width 50 is hit for 150 < x <= 225.
  const float s = MenuHitScale();
  const float fx = float(x), fy = float(y);
  const float bottom = s * float(int64_t(ry) + rh);
  return s * float(rx) < fx && fx <= s * float(int64_t(rx) + rw) && s * float(ry) < fy &&
         (bottom_in ? fy <= bottom : fy < bottom);
}

// Where visible areas overlap, the lowest index wins.
int HitArea(int x, int y) {
  for (int k = 0; k < kCustomMenuAreaCount; ++k) {
    const CustomMenuAreaRecord& a = CustomMenuArea[k];
    if (a.Visible == 1 && Hit(x, y, a.X, a.Y, a.Width, a.Height)) return k;
  }
  return -1;
}

// The button hit (kCustomHover...), or -1.
int32_t HitButton(int x, int y) {
  const MenuPiece& s = CustomMenuSave;
  const MenuPiece& l = CustomMenuLoad;
  const MenuPiece& e = CustomMenuExit;
  if (s.Shown && Hit(x, y, s.X, s.Y, s.Width, s.Height)) return kCustomHoverSave;
  if (l.Shown && Hit(x, y, l.X, l.Y, l.Width, l.Height)) return kCustomHoverLoad;
  // The exit button leaves out its bottom edge. At scale 1 with Y 10 and height 20, y = 30 hits
  // the save or load button but not this one.
  if (e.Shown && Hit(x, y, e.X, e.Y, e.Width, e.Height, false)) return kCustomHoverExit;
  return -1;
}
// Any id other than save or load yields the exit button, so callers must rule out -1 first.
const MenuPiece& ButtonOf(int32_t id) {
  return id == kCustomHoverSave ? CustomMenuSave : id == kCustomHoverLoad ? CustomMenuLoad : CustomMenuExit;
}

// Record 7 holds the highlight as x, y, source x, source y, width, height, shown.
void Light(const MenuPiece& p) {
  TransitionRecord& h = Rec(kRecHoverHighlight);
  h.X = p.X;
  h.Y = p.Y;
  h.Width = p.SourceX;
  h.Height = p.SourceY;
  h.SourceX = p.Width;
  h.SourceY = p.Height;
  h.Level = 1;
}
void Unlight() { Rec(kRecHoverHighlight).Level = 0; }

// Reads the record with the same shifted meaning that Light wrote: Width and Height are the source
// point, SourceX and SourceY the size. Changing one function without the other would draw the
// wrong rectangle.
void DrawHighlight(uint8_t* target) {
  const TransitionRecord& h = Rec(kRecHoverHighlight);
  if (h.Level == 0 || !LayerImage0 || !LayerMask0) return;
  const BlitPlane mask = Screen(LayerMask0);
  CopyRect(Screen(target), h.X, h.Y, Screen(LayerImage0), &mask, h.Width, h.Height, h.SourceX, h.SourceY, 255);
}

// While a fade runs, both pointer handlers do nothing and DrawCustomMenu blends in the next
// background.
bool Fading() { return Rec(kRecScreenFade).State != 0; }

}  // namespace

bool LoadCustomMenuDefinitionBytes(const char* bytes, size_t size, int n) {
  SceneLockGuard lock;
  BeginCustomMenu(n);
  return RunDefinitionBytes(kCustomRules, kCustomTable, bytes, size, n);
}

bool LoadCustomMenuDefinition(int n) {
  SceneLockGuard lock;
  BeginCustomMenu(n);
  // A missing file and a missing block both come back as false; the caller cannot tell them apart.
  return RunDefinitionFile(kCustomRules, kCustomTable, n) == DefinitionStatus::Read;
}

void HoverCustomMenu(int x, int y) {
  SceneLockGuard lock;
  if (Fading()) return;
  // The highlight is dropped first and lit again below if something is hit, so it goes out when
  // the pointer leaves. During a fade the early return keeps it as it was.
  Unlight();
  const int k = HitArea(x, y);
  if (k >= 0) {
    const CustomMenuAreaRecord& a = CustomMenuArea[k];
    if (a.Roll.Shown) Light(a.Roll);
    // Sounds on entry only: moving within the same area leaves the stored index equal. Areas and
    // buttons share CustomMenuHover.
    if (k != CustomMenuHover) PlaySoundByCode(kSoundCustomMenu0, 0);
    CustomMenuHover = k;
    return;
  }
  const int32_t id = HitButton(x, y);
  if (id >= 0) {
    Light(ButtonOf(id));
    if (id != CustomMenuHover) PlaySoundByCode(kSoundHover, 0);
  }
  // Storing -1 over empty space lets the same button sound again on the next entry.
  CustomMenuHover = id;
}

void ClickCustomMenu(int x, int y) {
  SceneLockGuard lock;
  if (Fading()) return;
  const int k = HitArea(x, y);
  if (k >= 0) {
    const CustomMenuAreaRecord& a = CustomMenuArea[k];
    // The jump is tried before any state changes, so a failed one leaves the menu running with no
    // sound or highlight.
    if (!JumpToScript(a.Label)) return;
    if (a.Roll.Shown) {
      Light(a.Roll);
      // Paints the highlight into the background itself, so the chosen area stays lit in that
      // buffer after the menu mode ends.
      DrawHighlight(BackGroundBuffer);
    }
    PlaySoundByCode(kSoundCustomMenu1, 0);
    ScriptNumber = a.Label;
    StatementCount = 0;
    MessageIndex = 0;
    GameMode = kModeSceneRun;
    ScriptRuns = 1;
    return;
  }
  // The lock holds back just the save, load and exit buttons; area clicks have already returned
  // above.
  if (SystemLocked) return;
  const int32_t id = HitButton(x, y);
  if (id < 0) return;
  PlaySoundByCode(kSoundChoose, kButtonSound);
  DoSystemCommand(GetMainWindow(), id == kCustomHoverSave   ? kCommandSaveScreen
                                   : id == kCustomHoverLoad ? kCommandLoadScreen
                                                            : kCommandTitle);
}

void DrawCustomMenu() {
  if (!FrameBuffer || !BackGroundBuffer) return;
  std::memcpy(FrameBuffer, BackGroundBuffer, size_t(ScreenWidth) * size_t(ScreenHeight) * 3);
  DrawHighlight(FrameBuffer);
  const TransitionRecord& fade = Rec(kRecScreenFade);
  if (fade.State == 0 || !NextBackGroundBuffer) return;
  // Clamps the level to the blend's range: 300 becomes 255, and -5 becomes 0, which leaves the
  // frame as composed.
  const int level = fade.Level < 0 ? 0 : fade.Level > 255 ? 255 : fade.Level;
  if (level == 0) return;
  const int n = ScreenWidth * ScreenHeight * 3;
  // A non-zero Id selects the blend masked by WorkBuffer. If that buffer is absent nothing is
  // blended, rather than falling back to the plain blend.
  if (fade.Id != 0 && WorkBuffer)
    BlendSpanMasked(FrameBuffer, NextBackGroundBuffer, WorkBuffer, n, level);
  else if (fade.Id == 0)
    BlendSpan(FrameBuffer, NextBackGroundBuffer, n, level);
}
