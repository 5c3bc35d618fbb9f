// The change menu: its definition block, its flags and variant tables, its fade and
// drawing, and its hover and clicks.
#include "screens/change_menu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/blend.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "input/pointer_input.h"
#include "scene/characters.h"
#include "screens/definition_reader.h"
#include "state/change_menu.h"
#include "state/screen_buffers.h"
#include "state/script_state.h"
#include "state/system_info.h"
#include "state/transitions.h"

namespace {
// Runs a fading menu of toggle or radio buttons that swaps character and background pictures.
// SetupChangeMenu resets the state and reads a definition block, whose keyword handlers fill the
// button, condition and variant tables. SelectCharacterVariant and SelectBackgroundVariant match
// the button flags in OmakeTable to a picture and remember what was asked for. ClickChangeMenu
// changes a flag and uses that memory to reload the layers or background concerned, while
// HoverChangeMenu sets ChangeMenuInside, which steers the fade in DrawChangeMenu.
constexpr int32_t kFadeStep = 25;
constexpr int32_t kFadeTop = 235;

ChangeMenuSetupRecord& Menu() { return ChangeMenuSetup; }

// The menu owns its two FlagTable entries only once set up and only when both exist.
bool OwnsFlags() {
  return ChangeMenuSetUp != 0 && Menu().OwnFlag >= 0 && Menu().OwnFlag + 1 < kFlagCount;
}

// Button i's flag; a flag outside its bank counts as clear.
bool FlagExists(int i) {
  // Widened to 64 bits so that a large Base plus i cannot wrap round into the table's range.
  const int64_t e = int64_t(Menu().Base) + i;
  return Menu().Bank >= 0 && Menu().Bank < kOmakeBanks && e >= 0 && e < kOmakeEntries;
}
int ButtonFlag(int i) { return FlagExists(i) ? OmakeTable[Menu().Bank][Menu().Base + i] : 0; }
void SetButtonFlag(int i, uint8_t v) {
  if (FlagExists(i)) OmakeTable[Menu().Bank][Menu().Base + i] = v;
}

bool CharacterIndex(int c) { return c >= 0 && c < kChangeMenuCharacters; }

void ClearRequest(CharaRequestRecord& r) { r = CharaRequestRecord{}; }

bool EnsurePictures() {
  if (ChangeMenuImage && ChangeMenuMask) return true;
  const size_t bytes = size_t(ScreenWidth) * size_t(ScreenHeight) * 3 + 8;
  if (!ChangeMenuImage) ChangeMenuImage = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (!ChangeMenuMask) ChangeMenuMask = static_cast<uint8_t*>(std::calloc(bytes, 1));
  return ChangeMenuImage && ChangeMenuMask;
}

// The definition keywords.
void MenuState(const DefinitionArgs& a, DefinitionRun&) {
  if (EnsurePictures()) LoadRgbaImage(a.a[0], ChangeMenuImage, ChangeMenuMask, ScreenWidth, ScreenHeight);
}
void ButtonType(const DefinitionArgs&, DefinitionRun&) { ChangeMenuRadioMode = 1; }
void MenuFlag(const DefinitionArgs& a, DefinitionRun&) {
  ChangeMenuConditionsOn = 1;
  for (int k = 0; k < kChangeMenuConditions; ++k) ChangeMenuConditions[k] = {a.a[2 * k], a.a[2 * k + 1]};
}
void MenuButton(const DefinitionArgs& a, DefinitionRun&) {
  const int32_t b = a.a[6];
  if (b < 0 || b >= kChangeMenuButtons) return;
  ChangeMenuButton[b] = {a.a[0], a.a[1], a.a[2], a.a[3], a.a[4], a.a[5]};
}
void ChCharactor(const DefinitionArgs& a, DefinitionRun&) {
  if (!CharacterIndex(a.a[3])) return;
  CharaVariant[a.a[3]] = {a.a[0], a.a[1], a.a[2], 1};
}
void ChCharactorEx(const DefinitionArgs& a, DefinitionRun&) {
  if (!CharacterIndex(a.a[0])) return;
  // The character number is stored as the first picture too, so radio button 0 selects the
  // character's own picture.
  CharaVariantEx[a.a[0]] = {{a.a[0], a.a[1], a.a[2], a.a[3], a.a[4]}, 1};
}
void ChBackGround(const DefinitionArgs& a, DefinitionRun&) {
  const int32_t slot = a.a[5], group = a.a[6];
  if (slot < 0 || slot >= kChangeMenuSlots || group < 0 || group >= kChangeMenuGroups) return;
  // Four pattern values come from the arguments and a fifth is fixed at 0. The slot number sets
  // the priority, since SelectBackgroundVariant takes the first match.
  BackgroundVariant[group][slot] = {{a.a[1], a.a[2], a.a[3], a.a[4], 0}, a.a[0], 1};
}

constexpr DefinitionKeyword kChangeMenuKeywords[] = {
    {"SetMenuState", MenuState},       {"SetButtonType", ButtonType},      {"SetMenuFlag", MenuFlag},
    {"SetMenuButton", MenuButton},     {"SetChCharactor", ChCharactor},    {"SetChCharactorEx", ChCharactorEx},
    {"SetChBackGround", ChBackGround},
};
constexpr DefinitionTable kChangeMenuTable = MakeDefinitionTable(kChangeMenuKeywords);
constexpr DefinitionRules kChangeMenuRules{"change menu", kMaxDefinitionInts, MissingDefinition::Message,
                                         kMissingChangeMenuDefinitionCode};

bool Inside(int x, int y, int32_t rx, int32_t ry, int32_t rw, int32_t rh) {
  return HitRect(x, y, rx, ry, rw, rh, PointerScale());
}

bool ScreenFadeRuns() { return Rec(kRecScreenFade).State != 0; }

// Rows of one button from the sheet into the frame, clipped to the screen.
void DrawButton(uint8_t* frame, const ChangeMenuButtonRecord& b, bool set, int level) {
  if (b.Height <= 0 || b.Width <= 0 || b.X < 0 || b.SourceX < 0) return;
  const int64_t width = std::min<int64_t>({b.Width, int64_t(ScreenWidth) - b.X, int64_t(ScreenWidth) - b.SourceX});
  if (width <= 0) return;
  // The set look lies directly below the clear one on the sheet, one button height down.
  const int64_t source_y = int64_t(b.SourceY) + (set ? b.Height : 0);
  const int count = int(width * 3);
  // Only the rows inside both the frame and the sheet.
  const int64_t first = std::max<int64_t>({0, -int64_t(b.Y), -source_y});
  const int64_t last = std::min<int64_t>({b.Height, int64_t(ScreenHeight) - b.Y, int64_t(ScreenHeight) - source_y});
  for (int64_t r = first; r < last; ++r) {
    const int64_t dy = int64_t(b.Y) + r, sy = source_y + r;
    const size_t d = PixelOffset(b.X, int(dy)), s = PixelOffset(b.SourceX, int(sy));
    BlendSpanMasked(frame + d, ChangeMenuImage + s, ChangeMenuMask + s, count, level);
  }
}

// A layer reloaded with a body picture; its face stays as it is, record and pictures.
void ReloadLayer(int picture, const CharaRequestRecord& r) {
  const bool shown = r.Layer >= 0 && r.Layer < kChangeMenuShownLayers;
  // The face id is read before the load and written back after it. The layer's record then gets
  // the character that was requested, not the number of the variant picture just loaded.
  const int32_t face = shown ? Rec(kRecCharacterFace0 + r.Layer).Id : 0;
  LoadCharacterLayer(picture, 0, r.Layer);
  if (!shown) return;
  Rec(kRecCharacterFace0 + r.Layer).Id = face;
  Rec(kRecCharacterLayer0 + r.Layer).Id = r.Character;
}

void ReloadBackground() {
  const int v = SelectBackgroundVariant(ChangeMenuCurrentGroup);
  if (v < 0 || !BackGroundBuffer) return;
  LoadRgbImage(BackGroundBuffer, 0, v);
  BackgroundPictureShown = v;
}
}  // namespace

bool SetupChangeMenu(const int32_t* a) {
  for (CharaRequestRecord& r : CharaRequest) ClearRequest(r);
  ChangeMenuConditionsOn = 0;
  for (ChangeMenuConditionRecord& c : ChangeMenuConditions) c = {};
  ChangeMenuCurrentGroup = 0;
  ChangeMenuRadioMode = 0;
  ChangeMenuSetUp = 1;
  ChangeMenuSetupRecord& m = Menu();
  m.X = a[0];
  m.Y = a[1];
  m.Width = a[2];
  m.Height = a[3];
  m.Shown = 0;
  m.ButtonCount = std::clamp<int32_t>(a[4], 0, kChangeMenuButtons);
  m.Bank = a[5];
  m.Base = a[6];
  m.OwnFlag = a[8];
  {
    SceneLockGuard lock;
    EnsurePictures();
  }
  // Comes last because the keywords switch on ChangeMenuRadioMode and ChangeMenuConditionsOn,
  // which are reset above. The result is ignored, so setup returns true even when the definition
  // is missing.
  LoadChangeMenuDefinition(a[7]);
  return true;
}

bool LoadChangeMenuDefinition(int block) {
  return RunDefinitionFile(kChangeMenuRules, kChangeMenuTable, block) != DefinitionStatus::MissingFile;
}

bool ApplyChangeMenuDefinition(const char* bytes, size_t size, int block) {
  return RunDefinitionBytes(kChangeMenuRules, kChangeMenuTable, bytes, size, block);
}

bool ChangeMenuConditionsMet() {
  if (!ChangeMenuConditionsOn) return true;
  bool r = false;
  for (const ChangeMenuConditionRecord& c : ChangeMenuConditions) {
    // One failed condition decides the result. Kind 3 with index 7 tests OmakeTable[1][7]. Kinds
    // above 4, and negative ones through the unsigned cast, are passed over; if all are passed
    // over the result is false.
    const uint32_t kind = uint32_t(c.ConditionKind);
    const int32_t i = c.ConditionIndex;
    if (kind == 0) {
      r = true;
    } else if (kind == 1) {
      if (i < 0 || i >= kFlagCount || FlagTable[i] == 0) return false;
      r = true;
    } else if (kind <= 4) {
      if (i < 0 || i >= kOmakeEntries || OmakeTable[kind - 2][i] == 0) return false;
      r = true;
    }
  }
  return r;
}

bool ShowChangeMenu(int on) {
  ChangeMenuSetupRecord& m = Menu();
  m.Shown = on;
  // Written before the conditions are tested, so this flag can hold 1 while the menu itself stays
  // hidden.
  if (OwnsFlags()) FlagTable[m.OwnFlag + 1] = uint8_t(on);
  ChangeMenuLevel = 0;
  ChangeMenuInside = 0;
  const bool met = ChangeMenuConditionsMet();
  if (!met) m.Shown = 0;
  return met;
}

bool IsChangeMenuShown() { return Menu().Shown != 0; }
bool IsChangeMenuSetUp() { return ChangeMenuSetUp != 0; }
int GetChangeMenuVariantFlag() { return OwnsFlags() ? FlagTable[Menu().OwnFlag] : 0; }
int GetChangeMenuShownFlag() { return OwnsFlags() ? FlagTable[Menu().OwnFlag + 1] : 0; }

// Stores the group and raises the variant flag before it looks for a match, so a later click tries
// the background again even when the result now is -1.
int SelectBackgroundVariant(int group) {
  ChangeMenuCurrentGroup = group;
  if (OwnsFlags()) FlagTable[Menu().OwnFlag] = 1;
  if (group < 0 || group >= kChangeMenuGroups) return -1;
  const int buttons = std::min(Menu().ButtonCount, kChangeMenuPatterns);
  // The first used slot that fits wins. With two buttons whose flags are 1 and 0, the pattern 1,
  // kAnyFlagValue fits and the pattern 0, kAnyFlagValue does not.
  for (const BackgroundVariantSlot& slot : BackgroundVariant[group]) {
    if (!slot.Used) continue;
    bool applies = true;
    for (int j = 0; j < buttons && applies; ++j)
      applies = slot.Pattern[j] == kAnyFlagValue || slot.Pattern[j] == ButtonFlag(j);
    if (applies) return slot.Picture;
  }
  return -1;
}

void ClearBackgroundVariant() {
  if (OwnsFlags()) FlagTable[Menu().OwnFlag] = 0;
  ChangeMenuCurrentGroup = 0;
}

int SelectCharacterVariant(int c, int layer) {
  if (!ChangeMenuConditionsMet()) return c;
  if (ChangeMenuRadioMode) {
    // Radio mode files the request under its layer, while the toggle path below files it under the
    // button's flag offset. ClickChangeMenu indexes CharaRequest in the same two ways, so these
    // must change together.
    if (layer >= 0 && layer < kChangeMenuRequests) CharaRequest[layer] = {layer, 1, c};
    if (!CharacterIndex(c) || !CharaVariantEx[c].Used) return c;
    for (int k = 0; k < kChangeMenuPatterns; ++k)
      if (ButtonFlag(k) == 1) return CharaVariantEx[c].Pictures[k];
    return c;
  }
  if (!CharacterIndex(c) || !CharaVariant[c].Used) return c;
  const CharaVariantRecord& v = CharaVariant[c];
  if (v.FlagOffset >= 0 && v.FlagOffset < kChangeMenuRequests) CharaRequest[v.FlagOffset] = {layer, 1, c};
  return ButtonFlag(v.FlagOffset) == 0 ? v.PictureOff : v.PictureOn;
}

void ForgetCharacterRequest(int layer) {
  // The whole table is searched because in toggle mode the index is a button's offset, not a
  // layer.
  for (CharaRequestRecord& r : CharaRequest)
    if (r.Layer == layer) ClearRequest(r);
}

bool DrawChangeMenu(uint8_t* frame) {
  int32_t level = ChangeMenuLevel;
  if (ChangeMenuInside) {
    // From 0 the level goes 25, 50 and so on to 250, then 255; from 255 it falls to 230 and on to
    // 5, then 0. The highest level that still gains a step is 230, so it stops at 255.
    if (level < kFadeTop) level += kFadeStep;
    else if (level > kFadeTop) level = 255;
  } else if (level > 0) {
    level = std::max(level - kFadeStep, 0);
  }
  ChangeMenuLevel = level;
  const int buttons = std::min(Menu().ButtonCount, kChangeMenuButtons);
  if (buttons <= 0 || level <= 0 || !frame || !ChangeMenuImage || !ChangeMenuMask) return true;
  for (int i = 0; i < buttons; ++i) DrawButton(frame, ChangeMenuButton[i], ButtonFlag(i) != 0, level);
  return true;
}

void HoverChangeMenu(int x, int y) {
  const ChangeMenuSetupRecord& m = Menu();
  ChangeMenuInside = !ScreenFadeRuns() && Inside(x, y, m.X, m.Y, m.Width, m.Height) ? 1 : 0;
}

bool ClickChangeMenu(int x, int y) {
  const ChangeMenuSetupRecord& m = Menu();
  if (!Inside(x, y, m.X, m.Y, m.Width, m.Height) || ScreenFadeRuns()) return false;
  const int buttons = std::min(m.ButtonCount, kChangeMenuButtons);
  int i = 0;
  while (i < buttons) {
    const ChangeMenuButtonRecord& b = ChangeMenuButton[i];
    if (Inside(x, y, b.X, b.Y, b.Width, b.Height)) break;
    ++i;
  }
  if (i >= buttons) return false;
  SceneLockGuard lock;
  if (ChangeMenuRadioMode) {
    // All flags are cleared first so that one button alone stays set. Each shown layer with a
    // stored request is then reloaded; this mode returns without touching the background.
    for (int k = 0; k < buttons; ++k) SetButtonFlag(k, 0);
    SetButtonFlag(i, 1);
    for (int k = 0; k < kChangeMenuShownLayers; ++k) {
      const CharaRequestRecord r = CharaRequest[k];
      if (!r.Used) continue;
      ReloadLayer(SelectCharacterVariant(r.Character, r.Layer), r);
    }
    return true;
  }
  if (FlagExists(i)) {
    const bool now_set = ButtonFlag(i) == 0;
    SetButtonFlag(i, now_set ? 1 : 0);
    if (i < kChangeMenuRequests && CharaRequest[i].Used && CharacterIndex(CharaRequest[i].Character)) {
      const CharaRequestRecord r = CharaRequest[i];
      const CharaVariantRecord& v = CharaVariant[r.Character];
      ReloadLayer(now_set ? v.PictureOn : v.PictureOff, r);
    }
  }
  // SelectBackgroundVariant raises this flag and ClearBackgroundVariant lowers it, so a background
  // that was not picked through the menu is left as it is.
  if (GetChangeMenuVariantFlag() != 0) ReloadBackground();
  return true;
}

void FreeChangeMenu() {
  std::free(ChangeMenuImage);
  std::free(ChangeMenuMask);
  // The null pointers make DrawChangeMenu skip the buttons and let EnsurePictures allocate again.
  ChangeMenuImage = ChangeMenuMask = nullptr;
}
