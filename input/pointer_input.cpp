#include "input/pointer_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/compositor.h"
#include "core/game_state.h"
#include "core/picture_presenter.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "core/display_modes.h"
#include "input/confirm_box.h"
#include "input/history_view.h"
#include "input/mode_input.h"
#include "input/pointer_stubs.h"
#include "input/save_files.h"
#include "input/system_commands.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "platform/clock.h"
#include "platform/presenter.h"
#include "platform/window.h"
#include "scene/frame_update.h"
#include "scene/message_text.h"
#include "scene/name_plate.h"
#include "scene/transition.h"
#include "scene/window_buttons.h"
#include "scene/window_layout.h"
#include "screens/change_menu.h"
#include "script/flow_commands.h"
#include "script/message_commands.h"
#include "script/movie_script.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/variables.h"

namespace {
constexpr int kRecBackground = 1;
constexpr int kRecWindow = 5;
constexpr int kRecText = 6;
constexpr int kRecHover = 7;
constexpr int kRecFade = 10;
constexpr int kRecBar = 16;
constexpr int kRecHighlight = 17;
constexpr int kRecChart = 18;
constexpr int kRecQuickSave = 25;
constexpr int kRecQuickNotice = 26;
constexpr uint32_t kClickGuardMs = 200;
// Hover indices of the bar buttons lie apart from the choice rows' indices.
constexpr int32_t kBarHoverBase = 100;

TransitionRecord& T(int k) { return TransitionTable[k]; }


bool BarShown() { return T(kRecBar).State != 0; }
bool WindowShown() { return T(kRecWindow).State != 0; }
bool BarHasLayout() { return T(kRecBar).Id != 0; }
bool QuickSaveEnabled() { return T(kRecQuickSave).State != 0; }
bool PageComplete() { return ClickWaitCount >= 1; }
bool Enabled(int k) { return WindowLayout[k].Kind != 0; }

const MessageRecord& ViewedRecord() { return MessageHistory[std::clamp(HistoryCursor, 0, kMessageBacklogEnd)]; }

bool PictureFullScreen() { return FullScreen != 0 && Direct3DPresent != 0; }

bool HitButton(int k, int x, int y, float s) {
  const PartRecord& b = WindowLayout[k];
  return Enabled(k) && HitRect(x, y, b.X, b.Y, b.Width, b.Height, s);
}

// Raw integer rectangle, edges included.
bool HitRaw(int x, int y, int64_t rx, int64_t ry, int64_t rw, int64_t rh) {
  return rx <= x && x <= rx + rw && ry <= y && y <= ry + rh;
}

bool CurrentMessageUnread() {
  if (ScriptNumber < 0 || ScriptNumber >= kReadMarkScripts || MessageIndex < 0 ||
      MessageIndex >= kReadMarksPerScript)
    return true;
  return ReadMarkTable[ScriptNumber * kReadMarksPerScript + MessageIndex] != 1;
}

void PlayHoverSound() { PlaySoundByCode(kSoundHover, 7); }

// The hover sound when the element differs from the last one.
void NoteHovered(int32_t index) {
  if (index == HoveredButton) return;
  PlayHoverSound();
  HoveredButton = index;
}

// The highlight record takes a button's place, hover cell and size.
void LightButton(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  TransitionRecord& r = T(kRecHighlight);
  r.X = x;
  r.Y = y;
  r.Width = sx;
  r.Height = sy;
  r.SourceX = w;
  r.SourceY = h;
  r.Level = 255;
  r.State = 1;
}

void LightLayoutButton(int k) {
  const PartRecord& b = WindowLayout[k];
  LightButton(b.X, b.Y, b.AltSourceX, b.AltSourceY, b.Width, b.Height);
}

// The page advance after the last click of a complete page.
void RunPageAdvance() {
  {
    SceneLockGuard lock;
    if (IsAdvScriptSet()) {
      if (ScriptNumber >= 0 && ScriptNumber < kReadMarkScripts && MessageIndex >= 0 &&
          MessageIndex < kReadMarksPerScript)
        ReadMarkTable[ScriptNumber * kReadMarksPerScript + MessageIndex] = 1;
      MessageIndex += 1;
    }
    MessageRecord& current = MessageHistory[0];
    if (current.Text[0] != 0 && T(kRecText).State != 0)
      std::memmove(&MessageHistory[1], &MessageHistory[0], sizeof(MessageRecord) * kMessageBacklogEnd);
    if (current.Text[2] == '~') T(kRecText).State = 0;
    std::memset(&current, 0, sizeof current);
    HistoryCursor = 0;
  }
  NotifyModeChange(GetMainWindow(), 0x800);
  if (VoiceContinue == 0 && (PageEndFlags & 1) == 0) StopSounds(1);
  PageEndFlags = 0;
  T(kRecHover).State = 0;
  if (TempMovieRecord.Active != 0) T(kRecBackground).Rate = GetJpegMovieLastFrame();
  ScriptRuns = 1;
  SoundSettings.AutoWaitEnd = 0;
  SoundSettings.AutoDelayStart = 0;
  if (PendingStatementCount != 0) {
    StatementCount = PendingStatementCount;
    PendingStatementCount = 0;
  }
}

void FinishRevealOnClick() {
  if (!FinishTransitionOnClick()) FinishTextOnClick();
}

// The bar buttons' hover of the story and choice modes.
void HoverBarButtons(int32_t mode, int x, int y, float s) {
  const bool story = mode == 0 || mode == 1;
  if (story && SystemLocked) return;
  UpdateSideMenu(x, y);
  if (!BarShown() || (story && SkipFlag)) return;
  T(kRecHighlight).State = 0;
  WindowIconRecord.Level = 0;
  const bool complete = PageComplete();
  const bool layout = BarHasLayout();
  // Extra conditions of the buttons by mode.
  auto allowed_plain = [&] { return !story || complete; };
  auto allowed_saving = [&] {
    if (story) return complete && layout;
    if (mode == 29) return false;
    if (mode >= 33) return layout;
    return true;
  };
  int lit = -1;
  if (HitButton(kLayoutVoice, x, y, s) && ViewedRecord().VoiceNumber != 0) lit = kLayoutVoice;
  if (!(story && lit == kLayoutVoice)) {
    if (HitButton(kLayoutErase, x, y, s) && allowed_plain()) lit = kLayoutErase;
    const int order[] = {kLayoutQuickSave, kLayoutQuickLoad, kLayoutAuto, kLayoutSkip,
                         kLayoutSave,      kLayoutLoad,      kLayoutOption, kLayoutExit};
    for (int k : order) {
      const bool saving = k == kLayoutQuickSave || k == kLayoutQuickLoad || k == kLayoutSave || k == kLayoutLoad;
      if ((saving ? allowed_saving() : allowed_plain()) && HitButton(k, x, y, s)) {
        lit = k;
        break;
      }
    }
  }
  if (lit < 0) {
    // In the choice modes the rows' scan decides what is hovered.
    if (story) HoveredButton = -1;
    return;
  }
  LightLayoutButton(lit);
  NoteHovered(kBarHoverBase + lit);
}

// The VOICE area of the history.
bool HitHistoryVoice(int x, int y, float s) {
  if (ScreenWidth == 800) return HitRaw(x, y, 743, 454, 24, 20);
  return HitButton(kLayoutVoice, x, y, s);
}

void HoverHistory(int x, int y, float s) {
  T(kRecHighlight).State = 0;
  if (HitHistoryVoice(x, y, s) && ViewedRecord().VoiceNumber != 0) {
    if (ScreenWidth == 800) LightButton(743, 454, 206, 272, 24, 20);
    else LightLayoutButton(kLayoutVoice);
    NoteHovered(kBarHoverBase + kLayoutVoice);
    return;
  }
  HoveredButton = -1;
}

}  // namespace

int LayOutChoiceText() {
  MessageRecord& current = MessageHistory[0];
  if (!GlyphMask) return 0;
  current.Text[sizeof current.Text - 1] = 0;
  return std::min(RenderMessage(current.Text, GlyphMask, true, 0, 0), 78);
}

int LayOutText(MessageRecord& record, bool widths) {
  if (!GlyphMask) return 0;
  record.Text[sizeof record.Text - 1] = 0;
  if (record.LayoutKind != 0) return RenderMessageWithWidths(record.Text, GlyphMask, true, widths);
  return std::min(RenderMessage(record.Text, GlyphMask, true, 0, 0), 78);
}

void ShowNameOf(const MessageRecord& record, bool plain_cell) {
  if (NameWindowSettings.Enabled) {
    SetNameImage(record.NameIndex, 0, 0);
    return;
  }
  TransitionRecord& plate = TransitionTable[8];
  if (plain_cell) {
    plate.Width = 0;
    plate.Height = 0;
    return;
  }
  const int32_t name = std::max(record.NameIndex, 0);
  plate.Width = int32_t(int64_t(name % 5) * plate.SourceX);
  plate.Height = int32_t(int64_t(name / 5) * plate.SourceY);
}

void FillGlyphColor(const uint8_t color[3]) {
  if (!GlyphBuffer) return;
  const size_t pixels = size_t(kGlyphLayerWidth) * kGlyphLayerHeight;
  for (size_t i = 0; i < pixels; ++i) std::memcpy(GlyphBuffer + 3 * i, color, 3);
}

void RestoreLayerImage() {
  if (LayerImage0 && NextBackGroundBuffer)
    std::memcpy(LayerImage0, NextBackGroundBuffer, size_t(ScreenWidth) * size_t(ScreenHeight) * 3);
}

namespace {
void LeaveHistoryByClick() {
  SceneLockGuard lock;
  const bool choice = IsChoiceMode(PreviousGameMode);
  const int k = choice ? 1 : 0;
  FillGlyphColor(MessageHistory[k].Color);
  RestoreLayerImage();
  // In a choice mode record 0 holds the choice text.
  MessageRecord& current = MessageHistory[0];
  const int count = choice ? LayOutChoiceText() : LayOutText(current, true);
  T(kRecText).SourceY = count;
  T(kRecText).Rate = count;
  const int32_t p = PreviousGameMode;
  ShowNameOf(current, (p >= 9 && p <= 11) || (p >= 33 && p <= 35));
  T(kRecText).Id = 0;
  T(kRecText).Level = 255;
  GameMode = PreviousGameMode;
  HistoryCursor = k;
}

void HistoryLeftClick(int x, int y, float s) {
  const bool on_voice = ScreenWidth == 800 ? HitHistoryVoice(x, y, s) : (BarShown() && HitHistoryVoice(x, y, s));
  if (on_voice) {
    if (ViewedRecord().VoiceNumber != 0) ReplayHistoryVoice();
    return;
  }
  LeaveHistoryByClick();
}

void ToggleSkip() {
  SkipFlag = SkipFlag ? 0 : 1;
  AutoFlag = 0;
  NotifyModeChange(GetMainWindow(), 0x800);
}

void ToggleAuto() {
  AutoFlag = AutoFlag ? 0 : 1;
  SkipFlag = 0;
  NotifyModeChange(GetMainWindow(), 0x800);
}

void HideWindow(int32_t mode) {
  PreviousGameMode = mode;
  GameMode = 5;
  NotifyModeChange(GetMainWindow(), 0x800);
}

void OpenChartFromBar() {
  SceneLockGuard lock;
  ComposeSceneIntoBackground();
  ConfirmBoxReturnMode = GameMode;
  GameMode = 58;
  TransitionRecord& fade = T(kRecFade);
  fade.State = 2;
  fade.Level = 0;
  fade.Rate = 9500;
  TransitionStartTime = NowMs();
  if (PartsMask) std::memset(PartsMask, 0, size_t(ScreenWidth) * size_t(ScreenHeight) * 3);
}

// A left click of modes 0, 1 and 22 on the bar or the page.
void StoryLeftClick(int32_t mode, int x, int y, float s) {
  const bool bar = BarShown(), window = WindowShown(), layout = BarHasLayout();
  if (!PageComplete()) {
    if (bar && HitButton(kLayoutSkip, x, y, s)) {
      if (SystemLocked) return;
      FinishTransitionOnClick();
      ToggleSkip();
      FocusGameWindow();
      return;
    }
    if (bar && HitButton(kLayoutVoice, x, y, s)) {
      if (!SystemLocked && MessageHistory[0].VoiceNumber != 0) ReplayHistoryVoice();
      return;
    }
    FinishRevealOnClick();
    return;
  }
  // The first button hit acts; a hit button does nothing while the system is locked.
  auto act = [](auto action) {
    if (!SystemLocked) action();
  };
  if (bar && HitButton(kLayoutSkip, x, y, s)) {
    act([&] {
      if ((mode == 0 || mode == 22) && SkipReadOnly && CurrentMessageUnread()) return;
      ToggleSkip();
      SimulateClick();
    });
    return;
  }
  if (bar && HitButton(kLayoutAuto, x, y, s)) {
    act([] {
      ToggleAuto();
      SimulateClick();
    });
    return;
  }
  if (bar && HitButton(kLayoutVoice, x, y, s)) {
    act([] {
      if (MessageHistory[0].VoiceNumber != 0) ReplayHistoryVoice();
    });
    return;
  }
  if (bar && HitButton(kLayoutErase, x, y, s)) {
    act([&] { HideWindow(mode); });
    return;
  }
  if (QuickSaveEnabled()) {
    if (layout && window && HitButton(kLayoutQuickSave, x, y, s)) {
      act([] {
        QuickSavePresent = 1;
        T(kRecQuickSave).Id = 1;
        SaveGameToFile("data\\save99.odn");
        T(kRecQuickNotice).State = 1;
        T(kRecQuickNotice).Level = 255;
      });
      return;
    }
    if (layout && window && QuickSavePresent && HitButton(kLayoutQuickLoad, x, y, s)) {
      act([] { OpenConfirmBox(24, 0); });
      return;
    }
  }
  if (window && HitButton(kLayoutOption, x, y, s)) {
    act([] { DoSystemCommand(GetMainWindow(), kCommandOption); });
    return;
  }
  if (layout && window && HitButton(kLayoutSave, x, y, s)) {
    act([] {
      T(kRecQuickNotice).State = 0;
      DoSystemCommand(GetMainWindow(), kCommandSaveScreen);
    });
    return;
  }
  if (layout && window && HitButton(kLayoutLoad, x, y, s)) {
    act([] {
      T(kRecQuickNotice).State = 0;
      DoSystemCommand(GetMainWindow(), kCommandLoadScreen);
    });
    return;
  }
  if (window && HitButton(kLayoutExit, x, y, s)) {
    act([] { DoSystemCommand(GetMainWindow(), kCommandTitle); });
    return;
  }
  const TransitionRecord& chart = T(kRecChart);
  if (Enabled(13) && chart.State != 0 && HitRect(x, y, chart.X, chart.Y, chart.SourceX, chart.SourceY, s)) {
    act(OpenChartFromBar);
    return;
  }
  PartRecord& lock_button = WindowLayout[kLayoutSideLock];
  if (Enabled(kLayoutSideLock) && HitRaw(x, y, lock_button.X, lock_button.Y, lock_button.Width, lock_button.Height)) {
    act([&] { lock_button.Extra2 = lock_button.Extra2 ? 0 : 1; });
    return;
  }
  const TransitionRecord& icon = WindowIconRecord;
  if (icon.State != 0 && HitRect(x, y, icon.X, icon.Y, icon.SourceX, icon.SourceY, s)) {
    act([] {
      ModeFlag = ModeFlag ? 0 : 1;
      WindowIconRecord.Rate = ModeFlag ? 30 : 0;
    });
    return;
  }
  ClickWaitCount -= 1;
  if (ClickWaitCount == 0) RunPageAdvance();
}

void StoryRightClick(int32_t mode) {
  if (SkipFlag || AutoFlag) {
    SkipFlag = 0;
    AutoFlag = 0;
    NotifyModeChange(GetMainWindow(), 0x800);
    return;
  }
  if (PageComplete() && WindowShown()) HideWindow(mode);
}

void ChoiceRightClick(int32_t mode) {
  if (SkipFlag) {
    SkipFlag = 0;
    T(kRecHighlight).State = 0;
    FocusGameWindow();
    NotifyModeChange(GetMainWindow(), 0x800);
    return;
  }
  if (WindowShown()) HideWindow(mode);
}

void Locked(void (*f)(int, int), int x, int y) {
  SceneLockGuard lock;
  f(x, y);
}
}  // namespace

float PointerScale() {
  if (PictureFullScreen()) {
    const PresentGeometry g = ReadPresentGeometry();
    if (g.window_width > 0 && g.scale > 0.0f) return g.scale;
  }
  return MouseScale;
}

void AdjustPointerPoint(int* x, int* y) {
  if (!PictureFullScreen()) return;
  const PresentGeometry g = ReadPresentGeometry();
  if (g.window_width <= 0) return;
  *x = int(std::trunc(float(*x) - g.offset_x));
  *y = int(std::trunc(float(*y) - g.offset_y));
}

bool HitRect(int x, int y, int32_t rx, int32_t ry, int32_t rw, int32_t rh, float s) {
  const float fx = float(x), fy = float(y);
  return s * float(rx) <= fx && fx <= s * float(int64_t(rx) + rw) && s * float(ry) <= fy &&
         fy <= s * float(int64_t(ry) + rh);
}

void GetSkipHighlightOffsets(int* dx, int* dy) {
  if (ScreenWidth == 800) {
    *dx = QuickSaveEnabled() ? 136 : 114;
    *dy = 102;
  } else {
    *dx = 0;
    *dy = 0;
  }
}

void OnMouseMove() {
  GetPointerPosition(&CursorPosition.X, &CursorPosition.Y);
  int x = CursorPosition.X, y = CursorPosition.Y;
  AdjustPointerPoint(&x, &y);
  const float s = PointerScale();
  if (FullScreen) UpdateCaptionBarHover(0, y);
  if (IsChangeMenuShown()) HoverChangeMenu(x, y);
  const int32_t mode = GameMode;
  switch (mode) {
    case 0:
    case 1:
      HoverBarButtons(mode, x, y, s);
      break;
    case 2:
    case 3:
    case 4:
    case 14:
    case 15:
    case 16:
    case 17:
      HoverMenuMode(x, y);
      break;
    case 6:
      HoverHistory(x, y, s);
      break;
    case 9:
    case 10:
    case 11:
    case 28:
    case 29:
    case 33:
    case 34:
    case 35:
      HoverBarButtons(mode, x, y, s);
      HoverChoiceRows(x, y);
      break;
    case 40:
    case 41:
      HoverMovieBar(x, y);
      break;
    case 50:
      HoverOptionScreen(x, y);
      break;
    case 51:
    case 52:
      Locked(HoverSaveMenu, x, y);
      break;
    case 55:
    case 56:
      Locked(HoverChart, x, y);
      break;
    case 59:
      Locked(HoverChartExit, x, y);
      break;
    case 60: {
      SceneLockGuard lock;
      HoverBacklog(x, y, s);
      break;
    }
    case 61: {
      SceneLockGuard lock;
      HoverProcessMenu(x, y);
      break;
    }
    case 63: {
      SceneLockGuard lock;
      UpdateSideMenu(x, y);
      HoverWindowButtons(x, y);
      break;
    }
    case 64:
      Locked(HoverCustomMenu, x, y);
      break;
    case 67:
      Locked(HoverSystemMenu, x, y);
      break;
    case kModeConfirm:
      HoverConfirmBox(x, y);
      break;
    default:
      break;
  }
}

void OnLeftClick(int x, int y) {
  if (!CheckClickGuard() && !SkipFlag) return;
  AdjustPointerPoint(&x, &y);
  const float s = PointerScale();
  const int32_t mode = GameMode;
  if (IsChangeMenuShown() && mode != kModeOption && mode != kModeSaveMenu && mode != kModeLoadMenu) {
    const bool choice = mode == 9 || mode == 10 || mode == 11 || mode == 28 || mode == 29 || mode == 33 ||
                        mode == 34 || mode == 35;
    if ((ClickWaitCount != 0 || choice) && ClickChangeMenu(x, y)) return;
  }
  switch (mode) {
    case 0:
    case 1:
    case 22:
      StoryLeftClick(mode, x, y, s);
      break;
    case 2:
    case 3:
    case 4:
    case 14:
    case 15:
    case 16:
    case 17:
      ClickMenuMode(x, y);
      break;
    case 5:
      GameMode = PreviousGameMode;
      break;
    case 6:
      HistoryLeftClick(x, y, s);
      break;
    case 8:
    case 21:
    case 23:
    case 24:
    case 25:
    case 27:
      ClickWaitMode(x, y);
      break;
    case 9:
    case 10:
    case 11:
    case 28:
    case 29:
    case 33:
    case 34:
    case 35:
      ClickChoiceMode(x, y);
      break;
    case 40:
    case 41:
      ClickMovieBar(x, y);
      break;
    case 50:
      ClickOptionScreen(x, y);
      break;
    case 51:
    case 52:
      Locked(ClickSaveMenu, x, y);
      break;
    case 55:
    case 56: {
      SceneLockGuard lock;
      ClickChart(x, y, mode == 55 ? 1 : 0);
      break;
    }
    case 59: {
      SceneLockGuard lock;
      LeaveChart(x, y, 0);
      break;
    }
    case 60: {
      SceneLockGuard lock;
      ClickBacklog(x, y, s);
      break;
    }
    case 61: {
      SceneLockGuard lock;
      ClickProcessMenu(x, y);
      break;
    }
    case 63: {
      SceneLockGuard lock;
      ClickWindowButtons(x, y);
      break;
    }
    case 64:
      Locked(ClickCustomMenu, x, y);
      break;
    case 67:
      Locked(ClickSystemMenu, x, y);
      break;
    case kModeConfirm:
      ClickConfirmBox(x, y);
      break;
    default:
      break;
  }
}

void OnRightClick(int x, int y) {
  AdjustPointerPoint(&x, &y);
  const int32_t mode = GameMode;
  switch (mode) {
    case 0:
    case 1:
    case 12:
    case 13:
      StoryRightClick(mode);
      break;
    case 2:
    case 3:
    case 4:
    case 17:
      RightClickMenuMode(x, y);
      break;
    case 5:
      GameMode = PreviousGameMode;
      break;
    case 6:
      LeaveHistoryByClick();
      break;
    case 9:
    case 10:
    case 11:
    case 28:
    case 29:
    case 33:
    case 34:
    case 35:
      ChoiceRightClick(mode);
      break;
    case 23:
    case 24:
    case 25:
    case 32:
      RightClickWaitMode(x, y);
      break;
    case 50:
      CancelOptionScreen();
      break;
    case 51:
    case 52: {
      SceneLockGuard lock;
      CancelSaveMenu();
      break;
    }
    case 55:
    case 56:
      ClickChart(x, y, 1);
      break;
    case 59: {
      SceneLockGuard lock;
      LeaveChart(x, y, 1);
      break;
    }
    case 60: {
      SceneLockGuard lock;
      CloseBacklog();
      break;
    }
    case 67: {
      SceneLockGuard lock;
      CancelSystemMenu();
      break;
    }
    case kModeConfirm:
      CancelConfirmBox();
      break;
    default:
      break;
  }
}

void SimulateClick() {
  if (PictureFullScreen()) {
    const PresentGeometry g = ReadPresentGeometry();
    if (g.window_width > 0) {
      OnLeftClick(int(g.offset_x), int(g.offset_y));
      return;
    }
  }
  OnLeftClick(0, 0);
}

void AdvanceMessage() {
  const int32_t mode = GameMode;
  if (mode != 0 && mode != 1 && mode != 22) return;
  if (!PageComplete()) {
    FinishRevealOnClick();
    return;
  }
  ClickWaitCount = 0;
  RunPageAdvance();
}

void ArmClickGuard() {
  ClickGuard = NowMs() + kClickGuardMs;
  if (ClickGuard == 0) ClickGuard = 1;
}

bool CheckClickGuard() {
  if (ClickGuard == 0) return true;
  if (int32_t(NowMs() - ClickGuard) <= 0) return false;
  ClickGuard = 0;
  return true;
}

void NotifyModeChange(void*, int) {}

void ResetHistoryCursor() { HistoryCursor = 0; }
int32_t GetHistoryCursor() { return HistoryCursor; }
void SetHistoryCursor(int32_t n) { HistoryCursor = n; }

void ReplayHistoryVoice() {
  if (SystemLocked) return;
  const MessageRecord& record = ViewedRecord();
  if (record.VoiceNumber == 0) return;
  StopSounds(1);
  PlaySoundByCode(kSoundCharacterVoice + record.VoiceChannel, record.VoiceNumber);
}

void ReplayVoice(int32_t channel, int32_t number) {
  if (SystemLocked || number == 0) return;
  StopSounds(1);
  PlaySoundByCode(channel + 7, number);
}

