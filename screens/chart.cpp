// The flow chart: its definition reader, its composer and its pointer handlers.
#include "screens/chart.h"

#include <cstring>

#include "core/compositor_internal.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "input/confirm_box.h"
#include "input/pointer_input.h"
#include "media/sound_dispatcher.h"
#include "platform/clock.h"
#include "screens/definition_reader.h"
#include "screens/save_menu.h"
#include "script/script_store.h"
#include "state/chart.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/modes.h"
#include "state/screen_buffers.h"
#include "state/script_state.h"
#include "state/transitions.h"

namespace {

using Args = DefinitionArgs;

// Draws a flow chart and turns clicks on its objects into script jumps. LoadChartDefinition clears
// the tables, then the keyword handlers fill them and load the chart's background and two sheets
// into the shared screen buffers. The hover handlers choose ChartHighlight and ChartPreview, which
// DrawChart paints with the rest. ClickChart and LeaveChart start a jump or an exit by setting the
// script position, the mode or the screen-fade record. A ClickWaitCount of 0 makes HoverChart and
// ClickChart return at once, which holds the highlight still once a jump has begun.
constexpr DefinitionRules kChartRules{"chart", kMaxDefinitionInts, MissingDefinition::Fatal, kMissingDefinitionCode};

// The sounds of the chart: a new target under the pointer, and a jump or an exit.
void PlayHoverSound() { PlaySoundByCode(kSoundHover, 7); }
void PlayChoiceSound() { PlaySoundByCode(kSoundChoose, 9); }

// A gate: kind 0 always, 1 a flag, 2-4 an unlock entry of bank kind - 2; entries
// outside their tables read 0.
bool GateHolds(int32_t kind, int32_t entry) {
  if (kind == 0) return true;
  // The unsigned casts turn a negative entry into a very large one, so a single comparison checks
  // both ends of the table.
  if (kind == 1) return uint32_t(entry) < uint32_t(kFlagCount) && FlagTable[entry] != 0;
  if (kind >= 2 && kind <= 4)
    return uint32_t(entry) < uint32_t(kOmakeEntries) && OmakeTable[kind - 2][entry] != 0;
  return false;
}

void Rect(ChartPiece& p, const int32_t* a) {
  p.X = a[0];
  p.Y = a[1];
  p.Width = a[2];
  p.Height = a[3];
}
void Button(ChartPiece& p, const int32_t* a) {
  Rect(p, a);
  p.SourceX = a[4];
  p.SourceY = a[5];
  p.Shown = 1;
}

void ClearObjects() { std::memset(ChartObject, 0, sizeof ChartObject); }

void SetChartSystem(const Args& s, DefinitionRun&) {
  if (BackGroundBuffer) LoadRgbImage(BackGroundBuffer, 0, s.a[0]);
  if (LayerImage1 && LayerMask1) LoadRgbaImage(s.a[1], LayerImage1, LayerMask1, ScreenWidth, ScreenHeight);
  if (LayerImage2 && LayerMask2) LoadRgbaImage(s.a[2], LayerImage2, LayerMask2, ScreenWidth, ScreenHeight);
  // Clears the objects, so in a definition block this keyword has to come before the
  // SetChartObject lines.
  ClearObjects();
}
void SetChartObject(const Args& s, DefinitionRun&) {
  if (uint32_t(s.a[11]) >= uint32_t(kChartObjectCount)) return;
  ChartObjectRecord& o = ChartObject[s.a[11]];
  o.X = s.a[0];
  o.Y = s.a[1];
  o.Width = s.a[2];
  o.Height = s.a[3];
  o.PreviewPicture = s.a[6];
  o.PreviewX = s.a[7];
  o.PreviewY = s.a[8];
  o.PreviewWidth = s.a[9];
  o.PreviewHeight = s.a[10];
  // The gate is tested once, while the definition is read; a flag that changes later has no effect
  // until the chart is loaded again.
  o.Shown = GateHolds(s.a[4], s.a[5]) ? 1 : 0;
}
void SetLootObject(const Args& s, DefinitionRun&) {
  if (uint32_t(s.a[8]) >= uint32_t(kRouteObjectCount)) return;
  ChartPiece& r = RouteObject[s.a[8]];
  Rect(r, s.a);
  r.SourceX = s.a[6];
  r.SourceY = s.a[7];
  // A failed gate leaves Shown as it was. When several lines name the same route, one gate that
  // holds is enough to show it, at the rectangle of the last line.
  if (GateHolds(s.a[4], s.a[5])) r.Shown = 2;
}
void SetChartExit(const Args& s, DefinitionRun&) { Button(ChartExitButton, s.a); }
void SetChartPosition(const Args& s, DefinitionRun&) {
  // A counter or an object outside the tables leaves the marker hidden.
  const bool counter = uint32_t(s.a[0]) < uint32_t(kCountCount);
  const int32_t c = counter ? CountTable[s.a[0]] : 0;
  ChartPiece& m = ChartPositionMarker;
  // The rectangle is copied now, so the objects must be defined before the marker. A counter
  // beyond the table borrows object 0 to keep the index in range.
  const ChartObjectRecord& o = ChartObject[c < kChartObjectCount ? c : 0];
  m.X = o.X;
  m.Y = o.Y;
  m.Width = o.Width;
  m.Height = o.Height;
  m.SourceX = 0;
  m.SourceY = c == 0 ? 100 : 0;
  m.ObjectIndex = c;
  m.Shown = counter && c < kChartObjectCount ? 1 : 0;
}
int32_t ChartValue(int32_t source, int32_t entry) {
  switch (source) {
    case 1: return uint32_t(entry) < uint32_t(kFlagCount) ? FlagTable[entry] : 0;
    case 2: return uint32_t(entry) < uint32_t(kCountCount) ? CountTable[entry] : 0;
    case 3: return uint32_t(entry) < uint32_t(kLCountCount) ? LCountTable[entry] : 0;
    case 4:
    case 5:
    // Banks start at source 4 here but at kind 2 in GateHolds: source 5 reads OmakeTable[1], the
    // bank that gate kind 3 tests.
    case 6: return uint32_t(entry) < uint32_t(kOmakeEntries) ? OmakeTable[source - 4][entry] : 0;
    default: return 0;
  }
}
void SetValue(const Args& s, DefinitionRun&) {
  ChartPiece& v = ChartValueDisplay;
  Button(v, s.a);
  const int32_t value = ChartValue(s.a[6], s.a[7]);
  v.Value = value < 0 ? 0 : value > 999 ? 999 : value;
}
void SetChartSave(const Args& s, DefinitionRun&) { Button(ChartSaveButton, s.a); }
void SetChartLoad(const Args& s, DefinitionRun&) { Button(ChartLoadButton, s.a); }
void SetChartTitle(const Args& s, DefinitionRun&) { Button(ChartTitleButton, s.a); }
void SetChartLink(const Args& s, DefinitionRun&) {
  if (uint32_t(s.a[0]) < uint32_t(kChartObjectCount)) ChartLinkTable[s.a[0]] = s.a[1];
}
void SetExitLink(const Args& s, DefinitionRun&) { ChartExitLink = s.a[0]; }

constexpr DefinitionKeyword kChartKeywords[] = {
    {"SetChartSystem", SetChartSystem}, {"SetChartObject", SetChartObject},
    {"SetLootObject", SetLootObject},   {"SetChartExit", SetChartExit},
    {"SetChartPosition", SetChartPosition}, {"SetValue", SetValue},
    {"SetChartSave", SetChartSave},     {"SetChartLoad", SetChartLoad},
    {"SetChartTitle", SetChartTitle},   {"SetChartLink", SetChartLink},
    {"SetExitLink", SetExitLink},
};

// A sheet piece: `rows` rows of w pixels from (sx, sy) of colour through mask, at (x, y).
void Piece(uint8_t* color, uint8_t* mask, int64_t x, int64_t y, int64_t sx, int64_t sy, int64_t w, int64_t rows) {
  if (!color || !mask || rows <= 0) return;
  const BlitPlane c = ScreenPlane(color), m = ScreenPlane(mask);
  CopyRect(FramePlane(), x, y, c, &m, sx, sy, w, rows, 255);
}
void SheetTwoPiece(const ChartPiece& p) {
  // Pieces from this sheet cover Height + 1 rows, while digits and the preview use their height as
  // it is. The 64-bit sum cannot overflow.
  Piece(LayerImage2, LayerMask2, p.X, p.Y, p.SourceX, p.SourceY, p.Width, int64_t(p.Height) + 1);
}

void DrawDigit(int64_t x, int d) {
  const ChartPiece& v = ChartValueDisplay;
  Piece(LayerImage0, LayerMask0, x, v.Y, v.SourceX + int64_t(d) * v.Width, v.SourceY, v.Width, v.Height);
}
void DrawValue() {
  const ChartPiece& v = ChartValueDisplay;
  const int32_t value = v.Value < 0 ? 0 : v.Value > 999 ? 999 : v.Value;
  const int h = value / 100, t = (value / 10) % 10, u = value % 10;
  const int64_t w = v.Width;
  // With X 100 and Width 20 the digits stand at 100, 116 and 132. A value of 75 draws 7 at 116 and
  // 5 at 132, 305 keeps its middle 0, and 0 shows a single digit at 132.
  const int64_t slot[3] = {v.X, v.X + w / 2 + 6, v.X + w + 12};
  if (h >= 1) DrawDigit(slot[0], h);
  if (h >= 1 || t >= 1) DrawDigit(slot[1], t);
  DrawDigit(slot[2], u);
}

bool Hit(int x, int y, int32_t rx, int32_t ry, int32_t rw, int32_t rh) {
  return HitRect(x, y, rx, ry, rw, rh, PointerScale());
}
bool Hit(int x, int y, const ChartPiece& p) { return Hit(x, y, p.X, p.Y, p.Width, p.Height); }
// The first shown object under the point, or -1.
int ObjectAt(int x, int y) {
  // The lowest index wins where objects overlap, although DrawChart paints higher indexes later
  // and so on top.
  for (int i = 0; i < kChartObjectsDrawn; ++i) {
    const ChartObjectRecord& o = ChartObject[i];
    if (o.Shown != 0 && Hit(x, y, o.X, o.Y, o.Width, o.Height)) return i;
  }
  return -1;
}

void LightButton(const ChartPiece& b, int32_t index) {
  // Objects and buttons share ChartHoverIndex, so the sound plays when the pointer enters a new
  // target and not on each move within it.
  if (ChartHoverIndex != index) {
    ChartHoverIndex = index;
    PlayHoverSound();
  }
  ChartHighlight = b;
  ChartHighlight.Shown = 1;
}

void ClearBuffer(uint8_t* b) {
  if (b) std::memset(b, 0, size_t(ScreenWidth) * size_t(ScreenHeight) * 3);
}

void JumpToObject(int x, int y, int i) {
  SceneLockGuard lock;
  // Sets the highlight and preview that DrawChartToBase then paints into the background. It has to
  // run before ClickWaitCount becomes 0, which would make it return at once, and before
  // NextBackGroundBuffer is cleared, since that holds the preview's pixels.
  HoverChart(x, y);
  DrawChartToBase();
  ChartPreview.Shown = 0;
  ChartHighlight.Shown = 1;
  const int32_t script = ChartLinkTable[i];
  JumpToScript(script);
  ClickWaitCount = 0;
  CurrentTransition = kRecScreenFade;
  JumpTargetScript = script;
  ScriptNumber = script;
  StatementCount = 0;
  ScriptRuns = 0;
  ClearBuffer(NextBackGroundBuffer);
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = 0x400000;
  Rec(kRecHoverHighlight).State = 1;
  TransitionStartTime = NowMs();
  fade.Rate = 4500;
  PlayChoiceSound();
  ChartHoverIndex = kChartHoverNone;
}

// The exit of mode 55 without the question: back to the remembered mode at once.
void LeaveChartAtOnce() {
  SceneLockGuard lock;
  ClearBuffer(NextBackGroundBuffer);
  Rec(kRecHoverHighlight).State = 0;
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = fade.Level = fade.Id = 0;
  // SetChartSystem loaded chart pictures into these three buffers, so the scene's pictures are
  // decoded again from the ids in their records. A character slot with id 0 leaves its buffer
  // unchanged.
  if (BackGroundBuffer) LoadRgbImage(BackGroundBuffer, 0, Rec(kRecBackground).Id);
  if (Rec(kRecCharacterSlot0).Id != 0 && LayerImage1 && LayerMask1)
    LoadRgbaImage(Rec(kRecCharacterSlot0).Id, LayerImage1, LayerMask1, ScreenWidth, ScreenHeight);
  if (Rec(kRecCharacterSlot1).Id != 0 && LayerImage2 && LayerMask2)
    LoadRgbaImage(Rec(kRecCharacterSlot1).Id, LayerImage2, LayerMask2, ScreenWidth, ScreenHeight);
  GameMode = ConfirmBoxReturnMode;
  ConfirmBoxReturnMode = -1;
  ClickWaitCount = 0;
  Rec(kRecHoverHighlight) = TransitionRecord{};
}

void OpenSaveScreen(int block, int32_t mode) {
  SceneLockGuard lock;
  // Takes GameMode before the next line replaces it, so the two must stay in this order.
  LoadSaveMenuDefinition(block, GameMode);
  GameMode = mode;
  Rec(kRecHoverHighlight).State = 0;
}

void ClickChartScreen(int x, int y, int flag) {
  const int i = ObjectAt(x, y);
  if (i >= 0 && flag == 1) return JumpToObject(x, y, i);
  // Flag 0 leaves at once and another value asks first. Objects, save and load answer to flag 1
  // alone.
  if (ChartExitButton.Shown && Hit(x, y, ChartExitButton)) {
    if (flag != 0) OpenConfirmBox(kConfirmTitle, 0);
    else LeaveChartAtOnce();
  } else if (ChartSaveButton.Shown && flag == 1 && Hit(x, y, ChartSaveButton)) {
    OpenSaveScreen(GetSaveMenuDefinition(), kModeSaveMenu);
  } else if (ChartLoadButton.Shown && flag == 1 && Hit(x, y, ChartLoadButton)) {
    OpenSaveScreen(GetLoadMenuDefinition(), kModeLoadMenu);
  } else if (ChartTitleButton.Shown && Hit(x, y, ChartTitleButton)) {
    // The callers always pass flag 1 here: the title button asks for the return to the title.
    OpenConfirmBox(kConfirmTitle, 0);
  }
}

void ClickChartAlt(int x, int y, int flag) {
  const int i = ObjectAt(x, y);
  if (i >= 0 && flag == 0) return JumpToObject(x, y, i);
  // A non-zero flag leaves through ChartExitLink wherever the pointer is; flag 0 needs a hit on
  // the exit button. Objects were handled above for flag 0.
  if (!Hit(x, y, ChartExitButton) && flag == 0) return;
  JumpToScript(ChartExitLink);
  ClickWaitCount = 0;
  CurrentTransition = kRecScreenFade;
  ScriptNumber = ChartExitLink;
  StatementCount = 0;
  ScriptRuns = 0;
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = 0x200000;
  if (flag == 0) PlayChoiceSound();
  TransitionStartTime = NowMs();
  fade.Rate = 4500;
}

}  // namespace

void ResetChartHover() { ChartHoverIndex = kChartHoverNone; }

namespace {
void ClearChart() {
  ResetChartHover();
  ClearObjects();
  std::memset(RouteObject, 0, sizeof RouteObject);
  for (ChartPiece* p : {&ChartExitButton, &ChartSaveButton, &ChartLoadButton, &ChartTitleButton, &ChartHighlight,
                        &ChartPositionMarker, &ChartPreview, &ChartValueDisplay})
    *p = ChartPiece{};
  std::memset(ChartLinkTable, 0, sizeof ChartLinkTable);
  ChartExitLink = 0;
}
}  // namespace

bool LoadChartDefinition(int n) {
  // Cleared before the read, so entries the new block does not mention cannot keep values from the
  // previous chart.
  ClearChart();
  return RunDefinitionFile(kChartRules, MakeDefinitionTable(kChartKeywords), n) != DefinitionStatus::MissingFile;
}

bool RunChartDefinitionBytes(const char* bytes, size_t size, int block) {
  ClearChart();
  return RunDefinitionBytes(kChartRules, MakeDefinitionTable(kChartKeywords), bytes, size, block);
}

bool DrawChart() {
  if (!FrameBuffer) return true;
  if (BackGroundBuffer)
    CopyRect(FramePlane(), 0, 0, ScreenPlane(BackGroundBuffer), nullptr, 0, 0, ScreenWidth, ScreenHeight, 255);
  // LeaveChart paints these parts into BackGroundBuffer before it sets this mode; drawing them
  // again would blend them twice.
  if (GameMode != kModeChartFromBar) {
    for (int i = 0; i < kRoutesDrawn; ++i)
      if (RouteObject[i].Shown != 0) SheetTwoPiece(RouteObject[i]);
    for (int i = 0; i < kChartObjectsDrawn; ++i) {
      const ChartObjectRecord& o = ChartObject[i];
      // Source and destination are the same point, because LayerImage1 is a screen-sized picture
      // with each object already in its place.
      if (o.Shown != 0) Piece(LayerImage1, LayerMask1, o.X, o.Y, o.X, o.Y, o.Width, int64_t(o.Height) + 1);
    }
    if (ChartPositionMarker.Shown != 0) SheetTwoPiece(ChartPositionMarker);
    if (ChartHighlight.Shown != 0) SheetTwoPiece(ChartHighlight);
  }
  const ChartPiece& p = ChartPreview;
  if (p.Shown != 0) Piece(NextBackGroundBuffer, PartsImage, p.X, p.Y, p.SourceX, p.SourceY, p.Width, p.Height);
  if (ChartValueDisplay.Shown != 0) DrawValue();
  const TransitionRecord& fade = Rec(kRecScreenFade);
  // PartsMask is used here as a plain picture laid over the whole frame, with the fade level as
  // its weight.
  if (fade.State != 0 && PartsMask)
    CopyRect(FramePlane(), 0, 0, ScreenPlane(PartsMask), nullptr, 0, 0, ScreenWidth, ScreenHeight, fade.Level);
  return true;
}

void DrawChartToBase() {
  DrawChart();
  if (FrameBuffer && BackGroundBuffer)
    std::memcpy(BackGroundBuffer, FrameBuffer, size_t(ScreenWidth) * size_t(ScreenHeight) * 3);
  // The buffer holds the chart now: a later SetBackGround of the last picture decodes it again.
  BackgroundPictureShown = -1;
}

void HoverChart(int x, int y) {
  if (ClickWaitCount == 0) return;
  ChartHighlight.Shown = 0;
  ChartPreview.Shown = 0;
  const int i = ObjectAt(x, y);
  if (i >= 0) {
    const ChartObjectRecord& o = ChartObject[i];
    ChartHighlight = ChartPiece{o.X, o.Y, o.Width, o.Height, 64, 0, 1, 0, 0};
    // The preview picture is decoded when the target changes, not on each move. Its rectangle is
    // set again on each call because Shown was cleared above.
    if (ChartHoverIndex != i) {
      ChartHoverIndex = i;
      if (NextBackGroundBuffer && PartsImage)
        LoadRgbaImage(o.PreviewPicture, NextBackGroundBuffer, PartsImage, ScreenWidth, ScreenHeight);
      PlayHoverSound();
    }
    ChartPreview = ChartPiece{kChartPreviewX, kChartPreviewY, o.PreviewWidth, o.PreviewHeight, o.PreviewX,
                              o.PreviewY, 1, 0, 0};
    return;
  }
  const struct {
    const ChartPiece* button;
    int32_t index;
  } buttons[] = {{&ChartExitButton, kChartHoverExit},
                 {&ChartSaveButton, kChartHoverSave},
                 {&ChartLoadButton, kChartHoverLoad},
                 {&ChartTitleButton, kChartHoverTitle}};
  for (const auto& b : buttons) {
    if (b.button->Shown && Hit(x, y, *b.button)) return LightButton(*b.button, b.index);
  }
  ChartHoverIndex = kChartHoverNone;
}

void ClickChart(int x, int y, int flag) {
  if (ClickWaitCount == 0) return;
  if (GameMode == kModeChart) ClickChartScreen(x, y, flag);
  else ClickChartAlt(x, y, flag);
}

void HoverChartExit(int x, int y) {
  ChartHighlight.Shown = 0;
  ChartPreview.Shown = 0;
  if (ChartExitButton.Shown && Hit(x, y, ChartExitButton)) LightButton(ChartExitButton, kChartHoverBarExit);
  else ChartHoverIndex = kChartHoverNone;
}

void LeaveChart(int x, int y, int flag) {
  ChartHighlight.Shown = 0;
  ChartPreview.Shown = 0;
  if (!Hit(x, y, ChartExitButton) && flag == 0) return;
  ChartHighlight = ChartExitButton;
  ChartHighlight.Shown = 1;
  // The highlight is set before this so that it is painted into the background. GameMode changes
  // after it, because DrawChart leaves out routes and objects in kModeChartFromBar.
  DrawChartToBase();
  // Zeroed pixels are black, so the picture DrawChart lays over the frame by the fade level is a
  // black screen.
  ClearBuffer(PartsMask);
  ClearBuffer(NextBackGroundBuffer);
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = 0x20;
  GameMode = kModeChartFromBar;
  if (flag == 0) PlayChoiceSound();
  fade.Level = 0;
  TransitionStartTime = NowMs();
  fade.Rate = 9000;
}
