// The mode table: every GameMode value's pointer, wheel and key handlers and its composer.
#include "state/mode_table.h"

#include <climits>
#include <iterator>

#include "core/compositor.h"
#include "core/mode_layers.h"
#include "core/scene_lock.h"
#include "input/confirm_box.h"
#include "input/mode_input.h"
#include "input/pointer_input.h"
#include "input/story_pointer.h"
#include "platform/window.h"
#include "scene/choice_window.h"
#include "scene/window_buttons.h"
#include "screens/backlog.h"
#include "screens/chart.h"
#include "screens/custom_menu.h"
#include "screens/option_screen.h"
#include "screens/process_menu.h"
#include "screens/save_menu.h"
#include "screens/system_menu.h"
#include "script/view_mode.h"
#include "state/game_state.h"
#include "state/input_state.h"

namespace {
// Rows of the screens: their handlers take the point alone, some under the scene lock.
template <void (*F)(int, int)>
void Point(int32_t, int x, int y, float) {
  // F takes only a point, so the mode and the float that each row handler receives are dropped
  // here.
  F(x, y);
}
// Holds the scene lock for the whole of F. The render thread composes under the same lock, so a
// frame is drawn either before or after the handler's changes, not in the middle of them.
template <void (*F)(int, int)>
void LockedPoint(int32_t, int x, int y, float) {
  SceneLockGuard lock;
  F(x, y);
}
// For handlers that return a value. A function returning bool does not match the void (*)(int,
// int) parameter of Point, so the return type R is named as well and the result is discarded.
template <class R, R (*F)(int, int)>
void PointAny(int32_t, int x, int y, float) {
  F(x, y);
}
// Combines the two variants above: the result is discarded and F runs under the scene lock.
template <class R, R (*F)(int, int)>
void LockedPointAny(int32_t, int x, int y, float) {
  SceneLockGuard lock;
  F(x, y);
}

// Composers that report a result the table has no use for.
template <bool (*F)()>
void Compose() {
  F();
}

void MenuRightClick(int32_t, int x, int y, float) { RightClickMenuMode(x, y); }
void WaitLeftClick(int32_t, int x, int y, float) { ClickWaitMode(x, y); }
void WaitRightClick(int32_t, int x, int y, float) { RightClickWaitMode(x, y); }
void ChoiceLeftClick(int32_t, int x, int y, float) { ClickChoiceMode(x, y); }

void OptionCancel(int32_t, int, int, float) { CancelOptionScreen(); }
void SaveMenuCancel(int32_t, int, int, float) {
  SceneLockGuard lock;
  CancelSaveMenu();
}
// One row serves kModeChart up to kModeChartAlt, so the mode argument is needed to tell them
// apart. In kModeChart the last argument is 1, the same call a right click makes; in the rest of
// the row it is 0.
void ChartClick(int32_t mode, int x, int y, float) {
  SceneLockGuard lock;
  ClickChart(x, y, mode == kModeChart ? 1 : 0);
}
void ChartRightClick(int32_t, int x, int y, float) {
  SceneLockGuard lock;
  ClickChart(x, y, 1);
}
// The exit handlers differ only in the last argument of LeaveChart: 0 for the left button, 1 for
// the right.
void ChartExitClick(int32_t, int x, int y, float) {
  SceneLockGuard lock;
  LeaveChart(x, y, 0);
}
void ChartExitRightClick(int32_t, int x, int y, float) {
  SceneLockGuard lock;
  LeaveChart(x, y, 1);
}
void BacklogHover(int32_t, int x, int y, float s) {
  SceneLockGuard lock;
  HoverBacklog(x, y, s);
}
void BacklogClick(int32_t, int x, int y, float s) {
  SceneLockGuard lock;
  ClickBacklog(x, y, s);
}
// The point is ignored: a right click closes the backlog wherever the pointer is.
void BacklogClose(int32_t, int, int, float) {
  SceneLockGuard lock;
  CloseBacklog();
}
// Both updates run under one lock, so no frame can show the side menu at the new point and the
// window buttons still at the old one.
void WindowButtonsHover(int32_t, int x, int y, float) {
  SceneLockGuard lock;
  UpdateSideMenu(x, y);
  HoverWindowButtons(x, y);
}
void SystemMenuCancel(int32_t, int, int, float) {
  SceneLockGuard lock;
  CancelSystemMenu();
}
void ConfirmCancel(int32_t, int, int, float) { CancelConfirmBox(); }

// Anything not above zero advances. A delta of 0 would count as an advance too, but OnWheel in
// window_events.cpp returns before calling a wheel handler with it.
void ViewWheel(int delta) {
  if (delta > 0) StepViewBack(0);
  else OnWheelAdvance();
}
// Only the sign of the delta counts: a turn of 3 scrolls by 1 and a turn of -3 scrolls by -1.
void BacklogWheel(int delta) { ScrollBacklog(delta > 0 ? 1 : -1); }

// Escape closes the backlog; Up and Down scroll it.
bool BacklogKeys(Key key) {
  if (key == Key::Escape) {
    // The key is reported as handled even when it does nothing, so the caller does not treat the
    // ignored press as unclaimed.
    if (IsGameWindowMinimized() || !KeysReleased) return true;
    CloseBacklog();
    // Clearing the flag makes one press act once: while KeysReleased stays 0, a held or repeated
    // key is swallowed by the tests above and below.
    KeysReleased = 0;
    return true;
  }
  if (key == Key::Up || key == Key::Down) {
    // Up and Down share the KeysReleased gate with Escape, so a scroll also blocks a close until
    // the flag is set again.
    if (!KeysReleased) return true;
    ScrollBacklog(key == Key::Up ? 1 : -1);
    KeysReleased = 0;
    return true;
  }
  return false;
}
// The box takes Escape and Up/Down without an action; Left and Right pick Yes or No.
bool ConfirmKeys(Key key) {
  // Left passes button index 0 and Right passes 1. The cursor only moves; the choice itself is not
  // made here.
  if (key == Key::Left || key == Key::Right) MoveCursorToConfirmButton(key == Key::Left ? 0 : 1);
  return key == Key::Escape || key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right;
}

// Each row covers an inclusive range of modes, and the rows must stay sorted and without gaps
// because ModeRowOf searches them by their last value. Values between the named modes have filler
// rows with null handlers, so a new mode placed there has to split its filler row in two. A null
// wheel handler makes OnWheel fall back to a system command, and a null composer makes
// ComposeFrameByMode leave the frame as it is. Fields left off the end of a row are null.
constexpr ModeRow kModeTable[] = {
    // first, last, hover, left click, right click, wheel, keys, composer, scene layer
    {INT32_MIN, kModeStory - 1, nullptr, nullptr, nullptr, nullptr, nullptr, ComposeSceneFrame},
    {kModeStory, kModeReplay, HoverStoryMode, ClickStoryMode, RightClickStoryMode, nullptr, nullptr, ComposeSceneFrame},
    {kModeMenu, kModeMenuAlt, Point<HoverMenuMode>, Point<ClickMenuMode>, MenuRightClick, nullptr, nullptr,
     ComposeSceneFrame, DrawMenuLayers},
    {kModeSlotList, kModeSlotList, Point<HoverMenuMode>, Point<ClickMenuMode>, MenuRightClick, nullptr, nullptr,
     ComposeSceneFrame, DrawSlotListLayers},
    {kModeWindowHidden, kModeWindowHidden, nullptr, ClickHiddenWindow, ClickHiddenWindow, nullptr, nullptr,
     ComposeSceneFrame},
    {kModeHistory, kModeHistory, HoverHistoryMode, ClickHistoryMode, RightClickHistoryMode, nullptr, nullptr,
     ComposeSceneFrame},
    {kModeSceneRun, kModeSceneRun, nullptr, nullptr, nullptr, nullptr, nullptr, ComposeSceneFrame},
    {kModeSystemRun, kModeSystemRun, nullptr, WaitLeftClick, nullptr, nullptr, nullptr, ComposeSceneFrame},
    {kModeChoice, kModeChoice3, HoverChoiceModes, ChoiceLeftClick, RightClickChoiceModes, nullptr, nullptr,
     ComposeSceneFrame, DrawChoiceLayers},
    {kModeButtons, kModeButtonsAlt, nullptr, nullptr, RightClickStoryMode, nullptr, nullptr, ComposeSceneFrame},
    {kModeFlagMenu, kModeFlagMenuAlt, Point<HoverMenuMode>, Point<ClickMenuMode>, nullptr, nullptr, nullptr,
     ComposeSceneFrame},
    {kModeOmakeMenu, kModeOmakeMenu, Point<HoverMenuMode>, Point<ClickMenuMode>, MenuRightClick, nullptr, nullptr,
     ComposeSceneFrame, DrawOmakeMenuLayers},
    {kModeOmakeMenu + 1, kModeSlotListLeaving - 1, nullptr, nullptr, nullptr, nullptr, nullptr, ComposeSceneFrame},
    {kModeSlotListLeaving, kModeSlotListLeaving, nullptr, nullptr, nullptr, nullptr, nullptr, ComposeSceneFrame,
     DrawSlotListLayers},
    {kModeChoiceBuild, kModeChoiceBuild, nullptr, WaitLeftClick, nullptr, nullptr, nullptr, ComposeSceneFrame,
     DrawChoiceLayers},
    {kModeStoryClick, kModeStoryClick, nullptr, ClickStoryMode, nullptr, nullptr, nullptr, ComposeSceneFrame},
    {kModeView, kModeView, nullptr, WaitLeftClick, WaitRightClick, ViewWheel, nullptr, ComposeSceneFrame},
    {kModeClickWait, kModeMoviePreview, nullptr, WaitLeftClick, WaitRightClick, nullptr, nullptr, ComposeSceneFrame},
    {kModeMoviePreview + 1, kModeMoviePreview + 1, nullptr, nullptr, nullptr, nullptr, nullptr, ComposeSceneFrame},
    {kModeWait, kModeWait, nullptr, WaitLeftClick, nullptr, nullptr, nullptr, ComposeSceneFrame},
    {kModeSingleChoice, kModeSingleChoiceReduced, HoverChoiceModes, ChoiceLeftClick, RightClickChoiceModes, nullptr,
     nullptr, ComposeSceneFrame, DrawChoiceLayers},
    {kModeMenuLink, kModeMenuLinkJump, nullptr, nullptr, nullptr, nullptr, nullptr, ComposeSceneFrame,
     DrawObjectScreenLayers},
    {kModeMenuLinkWait, kModeMenuLinkWait, nullptr, nullptr, WaitRightClick, nullptr, nullptr, ComposeSceneFrame,
     DrawObjectScreenLayers},
    {kModeReplayChoice, kModeReplayChoice3, HoverChoiceModes, ChoiceLeftClick, RightClickChoiceModes, nullptr, nullptr,
     ComposeSceneFrame, DrawChoiceLayers},
    {kModeReplayChoice3 + 1, kModeTempMovie - 1, nullptr, nullptr, nullptr, nullptr, nullptr, ComposeSceneFrame},
    {kModeTempMovie, kModeTempMovie, Point<HoverMovieBar>, Point<ClickMovieBar>, nullptr, nullptr, nullptr,
     ComposeSceneFrame, DrawMovieBarLayers},
    {kModeTempMovieBar, kModeTempMovieBar, Point<HoverMovieBar>, Point<ClickMovieBar>, nullptr, nullptr, nullptr,
     ComposeSceneFrame},
    {kModeTempMovieObjects, kModeTempMovieObjects, nullptr, nullptr, nullptr, nullptr, nullptr, ComposeSceneFrame,
     DrawMovieBarLayers},
    {kModePartsEffect, kModePartsEffect, nullptr, nullptr, nullptr, nullptr, nullptr, ComposeSceneFrame, DrawMenuLayers},
    {kModePartsEffect + 1, kModeOption - 1, nullptr, nullptr, nullptr, nullptr, nullptr, ComposeSceneFrame},
    {kModeOption, kModeOption, Point<HoverOptionScreen>, PointAny<bool, ClickOptionScreen>, OptionCancel, nullptr,
     nullptr, DrawOptionScreen},
    {kModeSaveMenu, kModeLoadMenu, LockedPoint<HoverSaveMenu>, LockedPoint<ClickSaveMenu>, SaveMenuCancel, nullptr,
     nullptr, DrawSaveMenu},
    {kModeMovie, kModeMovie, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {kModeChartFadeOut, kModeChartFadeOut, nullptr, nullptr, nullptr, nullptr, nullptr, Compose<DrawChart>},
    {kModeChart, kModeChartAlt, LockedPoint<HoverChart>, ChartClick, ChartRightClick, nullptr, nullptr, Compose<DrawChart>},
    {kModeChartAlt + 1, kModeChartAlt + 1, nullptr, nullptr, nullptr, nullptr, nullptr, DrawSaveMenu},
    {kModeChartFromBar, kModeChartFromBar, nullptr, nullptr, nullptr, nullptr, nullptr, Compose<DrawChart>},
    {kModeChartExit, kModeChartExit, LockedPoint<HoverChartExit>, ChartExitClick, ChartExitRightClick, nullptr,
     nullptr, Compose<DrawChart>},
    {kModeBacklog, kModeBacklog, BacklogHover, BacklogClick, BacklogClose, BacklogWheel, BacklogKeys, DrawBacklog},
    {kModeProcessMenu, kModeProcessMenu, LockedPointAny<bool, HoverProcessMenu>,
     LockedPointAny<bool, ClickProcessMenu>, nullptr, nullptr, nullptr, DrawProcessMenu},
    {kModeProcessMenuShown, kModeProcessMenuShown, nullptr, nullptr, nullptr, nullptr, nullptr, DrawProcessMenu},
    {kModeCustomSelect, kModeCustomSelect, WindowButtonsHover, LockedPointAny<bool, ClickWindowButtons>, nullptr,
     nullptr, nullptr, DrawChoiceWindow},
    {kModeCustomMenu, kModeCustomMenu, LockedPoint<HoverCustomMenu>, LockedPoint<ClickCustomMenu>, nullptr, nullptr,
     nullptr, DrawCustomMenu},
    {kModeSystemMenuFadeIn, kModeSystemMenuEntry, nullptr, nullptr, nullptr, nullptr, nullptr, Compose<DrawSystemMenu>},
    {kModeSystemMenu, kModeSystemMenu, LockedPoint<HoverSystemMenu>, LockedPoint<ClickSystemMenu>, SystemMenuCancel,
     nullptr, nullptr, Compose<DrawSystemMenu>},
    {kModeSystemMenuLeaving, kModeSystemMenuLeaving, nullptr, nullptr, nullptr, nullptr, nullptr, Compose<DrawSystemMenu>},
    {kModeSystemMenuLeaving + 1, kModeConfirm - 1, nullptr, nullptr, nullptr, nullptr, nullptr, DrawSaveMenu},
    {kModeConfirm, kModeConfirm, Point<HoverConfirmBox>, Point<ClickConfirmBox>, ConfirmCancel, nullptr, ConfirmKeys,
     DrawConfirmBox},
    {kModeConfirm + 1, INT32_MAX, nullptr, nullptr, nullptr, nullptr, nullptr, DrawSaveMenu},
};

// The rows cover every value once, in order.
constexpr bool RowsCoverEveryMode() {
  // The outer ends must be the limits of int32_t, so that even a negative or very large mode value
  // has a row.
  if (kModeTable[0].First != INT32_MIN || kModeTable[std::size(kModeTable) - 1].Last != INT32_MAX) return false;
  for (size_t i = 0; i < std::size(kModeTable); ++i) {
    // Catches an inverted range. A filler row such as kModeOmakeMenu + 1 to kModeSlotListLeaving -
    // 1 becomes inverted if those two modes turn into neighbours, and must then be removed.
    if (kModeTable[i].First > kModeTable[i].Last) return false;
    // Each row must start right after the one before: after a row ending at 5, a start of 7 leaves
    // a gap and a start of 5 overlaps, and both are rejected. The sum is widened to 64 bits
    // because Last + 1 would overflow for a row that ends at INT32_MAX.
    if (i > 0 && int64_t(kModeTable[i - 1].Last) + 1 != kModeTable[i].First) return false;
  }
  return true;
}
// Checked while compiling, so a mistake in the table stops the build and the lookup needs no test
// at run time.
static_assert(RowsCoverEveryMode());
}  // namespace

// Finds the first row whose last value is not below the mode. As the rows cover every value, there
// is no "not found" case, and the reference stays valid because the table is static.
const ModeRow& ModeRowOf(int32_t mode) {
  size_t lo = 0, hi = std::size(kModeTable) - 1;
  while (lo < hi) {
    // Rounding down keeps mid below hi, so setting hi to mid still shrinks the range and the loop
    // ends.
    const size_t mid = (lo + hi) / 2;
    // Only Last is compared; with no gaps, the first row that reaches the mode also contains it.
    // With rows ending at 4, 9 and 20 and mode 7, mid 1 gives hi = 1, then mid 0 gives lo = 1, and
    // row 1 is returned.
    if (kModeTable[mid].Last < mode) lo = mid + 1;
    else hi = mid;
  }
  return kModeTable[lo];
}
