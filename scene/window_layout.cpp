/*
 * Fills the WindowLayout records that place the message window, its buttons, the page-wait icon
 * and the side menu, either from built-in coordinates or from a definition block. The definition
 * path clears the old records, then lets the interpreter look up each keyword in a table whose
 * handlers copy integer arguments into record fields. Some handlers also write transition records,
 * which the drawing and click code share. Keyword order matters where two handlers set the same
 * field, as with a button and its side-menu entry. The picture and mask buffers of the custom
 * window are allocated and released here as a pair.
 */
#include "scene/window_layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/system_ini.h"
#include "scene/transition.h"
#include "script/message_commands.h"
#include "screens/definition_reader.h"

namespace {
// One row of a built-in layout: place and size, then the picture position of the normal state (sx,
// sy) and of the highlighted one (hx, hy).
struct ButtonPlace {
  int record;
  int32_t x, y, w, h, sx, sy, hx, hy;
};

// Value and the Extra fields are not written, so they keep what the record held before.
void PlaceButton(const ButtonPlace& b) {
  PartRecord& r = WindowLayout[b.record];
  r.X = b.x;
  r.Y = b.y;
  r.Width = b.w;
  r.Height = b.h;
  r.SourceX = b.sx;
  r.SourceY = b.sy;
  r.AltSourceX = b.hx;
  r.AltSourceY = b.hy;
  r.Kind = 1;
}

// x a0, y a1, width a2, height a3, source a4, a5 - 1, highlight a6, a7 - 1, shown a8.
void ButtonFields(int k, const int32_t* a) {
  PartRecord& r = WindowLayout[k];
  r.X = a[0];
  r.Y = a[1];
  r.Width = a[2];
  r.Height = a[3];
  r.SourceX = a[4];
  // Definition rows are one higher than the stored ones: 173 becomes 172. The unsigned subtraction
  // wraps for the smallest integer, where a signed one would be undefined.
  r.SourceY = int32_t(uint32_t(a[5]) - 1u);
  r.AltSourceX = a[6];
  r.AltSourceY = int32_t(uint32_t(a[7]) - 1u);
  // Copied as given, so a definition can place a button and still hide it with 0.
  r.Kind = a[8];
}

// x a0, y a1, width a2, height a3, source a4, a5; shown 1.
void PieceFields(PartRecord& r, const int32_t* a) {
  // Unlike ButtonFields, the source row is taken without subtracting 1, and no highlight position
  // is set.
  r.X = a[0];
  r.Y = a[1];
  r.Width = a[2];
  r.Height = a[3];
  r.SourceX = a[4];
  r.SourceY = a[5];
  r.Kind = 1;
}

void MoveToSideMenu(int k) {
  // The flag hands the record's Kind over to UpdateSideMenu, which shows it while the menu is
  // open. It starts hidden because the menu starts closed.
  SideMenuFlags[k] = 1;
  WindowLayout[k].Kind = 0;
}

// Height of a text line in pixels, used to turn a distance from the bottom edge into a top
// coordinate.
int TextHeight() { return ScreenWidth == 640 ? 20 : 24; }

using Args = DefinitionArgs;

// The target record is a template argument, so each keyword gets its own plain function and the
// table needs no extra data.
template <int R>
void WindowButton(const Args& s, DefinitionRun&) {
  ButtonFields(R, s.a);
  // The shown value also goes to the message record, whose State ClickWindowButtons checks before
  // accepting quick save or quick load.
  if (R == kLayoutQuickSave) Rec(kRecQuickSaveMessage).State = s.a[8];
}
template <int R>
void WindowFrame(const Args& s, DefinitionRun&) {
  ButtonFields(R, s.a);
  // Replaces the Kind that ButtonFields took from a8: a frame named in the definition is shown
  // whatever that argument says.
  WindowLayout[R].Kind = 1;
}
template <int R>
void SideMenuEntry(const Args&, DefinitionRun&) {
  // Has to follow the button's own SetWindowMenu line, which would otherwise set Kind from its
  // argument again and show the button while the menu is closed.
  MoveToSideMenu(R);
}

void QSaveMessage(const Args& s, DefinitionRun&) {
  const int32_t* a = s.a;
  // Fills place, source and size only; State belongs to the quick-save button's handler.
  TransitionRecord& q = Rec(kRecQuickSaveMessage);
  q.X = a[0];
  q.Y = a[1];
  q.SourceX = a[2];
  q.SourceY = a[3];
  q.Width = a[4];
  q.Height = a[5];
}
void WindowIcon(const Args& s, DefinitionRun&) {
  PartRecord& r = WindowLayout[kLayoutIcon];
  // Sets the common fields first; the lines below add the icon's own ones.
  PieceFields(r, s.a);
  r.AltSourceX = s.a[6];
  r.AltSourceY = 0;
  r.Value = 0;
  r.Extra1 = 4;
  r.Extra2 = 0;
}
void FontPosition(const Args& s, DefinitionRun&) {
  const int32_t x = s.a[0];
  // The argument counts up from the bottom edge. On an 800 x 600 screen an argument of 100 gives
  // 600 - (24 + 100) = 476. The 64-bit sum cannot overflow before the cast.
  const int32_t y = int32_t(int64_t(ScreenHeight) - (TextHeight() + int64_t(s.a[1])));
  // The same position is stored in the text record, ScriptFontPosition and the layout record, and
  // a change here must keep the three equal.
  Rec(kRecText).X = x;
  Rec(kRecText).Y = y;
  ScriptFontPosition = {1, x, y};
  WindowLayout[kLayoutFontPosition].X = x;
  WindowLayout[kLayoutFontPosition].Y = y;
  WindowLayout[kLayoutFontPosition].Kind = 1;
}
void NamePosition(const Args& s, DefinitionRun&) {
  Rec(kRecNamePlate).X = s.a[0];
  Rec(kRecNamePlate).Y = s.a[1];
  WindowLayout[kLayoutNamePosition].X = s.a[0];
  WindowLayout[kLayoutNamePosition].Y = s.a[1];
  // The plate is as wide as a cell of the name sheet (the record also gives its width).
  WindowLayout[kLayoutNamePosition].Width = 256;
  WindowLayout[kLayoutNamePosition].Kind = 1;
}
void WindowParts(const Args& s, DefinitionRun&) {
  // The index is relative to the first extra part. Compared as unsigned, a negative one becomes
  // huge and is ignored like one past the end, so nothing is written outside the table.
  if (uint32_t(s.a[6]) < uint32_t(kWindowLayoutCount - kLayoutExtraParts))
    PieceFields(WindowLayout[kLayoutExtraParts + s.a[6]], s.a);
}
void SideMenu(const Args& s, DefinitionRun&) {
  PartRecord& r = WindowLayout[kLayoutSideMenu];
  PieceFields(r, s.a);
  // Starts closed; UpdateSideMenu sets Extra1 to 1 while the menu is open.
  r.Extra1 = 0;
  r.Extra2 = s.a[6];
}
void SideParts(const Args& s, DefinitionRun&) { PieceFields(WindowLayout[kLayoutSideParts], s.a); }
void SideLock(const Args& s, DefinitionRun&) {
  PartRecord& r = WindowLayout[kLayoutSideLock];
  PieceFields(r, s.a);
  r.AltSourceX = s.a[6];
  r.AltSourceY = s.a[7];
  r.Extra2 = 0;  // the lock starts off
}

// The keywords bind definition names to handlers. A button has two entries, one that places it and
// one that moves it to the side menu.
constexpr DefinitionKeyword kWindowKeywords[] = {
    {"SetWindowPos", WindowFrame<kLayoutWindow>},
    {"SetWindowSub", WindowFrame<kLayoutSubWindow>},
    {"SetWindowMenu_SAVE", WindowButton<kLayoutSave>},
    {"SetWindowMenu_LOAD", WindowButton<kLayoutLoad>},
    {"SetWindowMenu_QSAVE", WindowButton<kLayoutQuickSave>},
    {"SetWindowMenu_QLOAD", WindowButton<kLayoutQuickLoad>},
    {"SetWindowMenu_OPTION", WindowButton<kLayoutOption>},
    {"SetWindowMenu_ERASE", WindowButton<kLayoutErase>},
    {"SetWindowMenu_EXIT", WindowButton<kLayoutExit>},
    {"SetWindowMenu_VOICE", WindowButton<kLayoutVoice>},
    {"SetWindowMenu_AUTO", WindowButton<kLayoutAuto>},
    {"SetWindowMenu_SKIP", WindowButton<kLayoutSkip>},
    {"SetWindowMenu_LOG", WindowButton<kLayoutLog>},
    {"SideMenu_SAVE", SideMenuEntry<kLayoutSave>},
    {"SideMenu_LOAD", SideMenuEntry<kLayoutLoad>},
    {"SideMenu_QSAVE", SideMenuEntry<kLayoutQuickSave>},
    {"SideMenu_QLOAD", SideMenuEntry<kLayoutQuickLoad>},
    {"SideMenu_OPTION", SideMenuEntry<kLayoutOption>},
    {"SideMenu_ERASE", SideMenuEntry<kLayoutErase>},
    {"SideMenu_EXIT", SideMenuEntry<kLayoutExit>},
    {"SideMenu_VOICE", SideMenuEntry<kLayoutVoice>},
    {"SideMenu_AUTO", SideMenuEntry<kLayoutAuto>},
    {"SideMenu_SKIP", SideMenuEntry<kLayoutSkip>},
    {"SideMenu_LOG", SideMenuEntry<kLayoutLog>},
    {"SideMenu_LOCK", SideMenuEntry<kLayoutSideLock>},
    {"SetQSaveMessage", QSaveMessage},
    {"SetWindowMenu_ICON", WindowIcon},
    {"SetFontPosition", FontPosition},
    {"SetNamePosition", NamePosition},
    {"SetWindowParts", WindowParts},
    {"CreateSideMenu", SideMenu},
    {"CreateSideParts", SideParts},
    {"SetSideMenu_Lock", SideLock},
};
constexpr DefinitionTable kWindowTable = MakeDefinitionTable(kWindowKeywords);
// Makes a missing definition file a fatal error reported under this module's own code.
constexpr DefinitionRules kWindowRules{"window layout", kMaxDefinitionInts, MissingDefinition::Fatal,
                                     kMissingWindowDefinitionCode};
}  // namespace

int ClearWindowLayout() {
  // Stops at record 15, so the side menu and the extra parts survive this call.
  std::memset(WindowLayout, 0, sizeof(PartRecord) * 16);
  std::memset(SideMenuFlags, 0, sizeof(SideMenuFlags));
  return 1;
}

void ClearWindowDefinitionRecords() {
  ClearWindowLayout();
  // Starts at the side menu record and runs to the table's end; record 16, between the two cleared
  // ranges, keeps its contents.
  std::memset(&WindowLayout[kLayoutSideMenu], 0, sizeof(PartRecord) * (kWindowLayoutCount - kLayoutSideMenu));
}

// SetWindowLayout1024 reads the flag while it builds its places, so a new value takes effect at
// the next call of it.
void SetCustomWindowFlag(int n) { CustomWindowFlag = uint8_t(n); }

void SetWindowLayout800() {
  // Records without a row below end up hidden. SideMenuFlags are not touched.
  std::memset(WindowLayout, 0, sizeof(PartRecord) * 16);
  static constexpr ButtonPlace kPlaces[] = {
      {kLayoutSave, 492, 574, 72, 20, 160, 172, 161, 194},   {kLayoutLoad, 569, 574, 72, 20, 237, 172, 238, 194},
      {kLayoutQuickSave, 735, 479, 64, 20, 0, 172, 68, 172}, {kLayoutQuickLoad, 735, 503, 64, 20, 0, 196, 68, 196},
      {kLayoutOption, 646, 574, 72, 20, 314, 172, 315, 194}, {kLayoutErase, 768, 454, 24, 20, 232, 220, 232, 272},
      {kLayoutExit, 723, 574, 72, 20, 391, 172, 392, 194},   {kLayoutVoice, 743, 454, 24, 20, 206, 220, 206, 272},
      {kLayoutAuto, 735, 527, 64, 20, 0, 220, 68, 220},      {kLayoutSkip, 735, 551, 64, 20, 0, 244, 68, 244},
      {kLayoutChart, 415, 574, 72, 20, 3, 244, 469, 194},
  };
  for (const auto& b : kPlaces) PlaceButton(b);
}

void SetWindowLayout1024() {
  const bool v = CustomWindowFlag != 0;
  // The first value applies without the custom window, the second with it: the save button's x is
  // 609 or 709.
  auto pick = [v](int32_t a, int32_t b) { return v ? b : a; };
  const ButtonPlace places[] = {
      {kLayoutSave, pick(609, 709), pick(742, 743), 72, 20, 140, 172, 140, 196},
      {kLayoutLoad, pick(686, 786), pick(742, 743), 72, 20, 215, 172, 215, 196},
      {kLayoutQuickSave, pick(847, 948), pick(640, 641), 64, 20, 0, 173, 68, 173},
      {kLayoutQuickLoad, pick(847, 948), pick(664, 665), 64, 20, 0, 197, 68, 197},
      {kLayoutOption, pick(763, 863), pick(742, 743), 72, 20, 290, 172, 290, 196},
      {kLayoutErase, pick(888, 988), pick(602, 603), 24, 24, 232, 218, 232, 271},
      {kLayoutExit, pick(840, 940), pick(742, 743), 72, 20, 365, 172, 365, 196},
      {kLayoutVoice, pick(856, 956), pick(602, 603), 24, 24, 206, 218, 206, 271},
      {kLayoutAuto, pick(847, 948), pick(688, 689), 64, 20, 0, 220, 68, 220},
      {kLayoutSkip, pick(847, 948), pick(712, 713), 64, 20, 0, 244, 68, 244},
  };
  // Nothing is cleared beforehand, so records without a row, such as the chart button, keep their
  // old contents.
  for (const auto& b : places) PlaceButton(b);
  // The page-wait icon's place; it keeps its other fields.
  PartRecord& icon = WindowLayout[kLayoutIcon];
  icon.X = pick(816, 911);
  icon.Y = pick(710, 707);
  icon.SourceX = 0;
  icon.SourceY = 300;
}

bool EnsureWindowImages() {
  // If either buffer is missing, both are released and allocated anew, so they always have the
  // same size.
  if (!WindowImage || !WindowMask) {
    const size_t w = size_t(std::max<int32_t>(ScreenWidth, 800));
    const size_t h = size_t(std::max<int32_t>(ScreenHeight, 600));
    // Three bytes per pixel plus three spare ones. A 640 x 480 screen still gets the 800 x 600
    // minimum: 1440003 bytes, all zero from calloc.
    const size_t bytes = w * h * 3 + 3;
    std::free(WindowImage);
    std::free(WindowMask);
    WindowImage = static_cast<uint8_t*>(std::calloc(bytes, 1));
    WindowMask = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!WindowImage || !WindowMask) {
      // One failed allocation gives up both, so callers find either a complete pair or two null
      // pointers. Freeing the null one does nothing.
      std::free(WindowImage);
      std::free(WindowMask);
      WindowImage = WindowMask = nullptr;
      WindowImageWidth = WindowImageHeight = 0;
      return false;
    }
  }
  // Set on every successful call, also when the buffers were already there.
  WindowImageWidth = ScreenWidth;
  WindowImageHeight = ScreenHeight;
  return true;
}

void FreeWindowImages() {
  std::free(WindowImage);
  std::free(WindowMask);
  // Null pointers make a second call harmless and let EnsureWindowImages allocate again.
  WindowImage = WindowMask = nullptr;
  WindowImageWidth = WindowImageHeight = 0;
}

bool ApplyWindowDefinition(const char* bytes, size_t size, int n) {
  // Records the block does not mention stay zero and therefore hidden, instead of showing parts of
  // the previous layout.
  ClearWindowDefinitionRecords();
  return RunDefinitionBytes(kWindowRules, kWindowTable, bytes, size, n);
}

bool LoadWindowDefinition(int n) {
  ClearWindowDefinitionRecords();
  EnsureWindowImages();
  // Any status other than a missing file counts as success.
  return RunDefinitionFile(kWindowRules, kWindowTable, n) != DefinitionStatus::MissingFile;
}
