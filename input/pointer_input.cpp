/*
 * Turns pointer moves and clicks into actions of the current game mode. Each event is shifted from
 * window to picture coordinates, offered to the change menu where that applies, and passed to the
 * handler in the mode's table row. The story, choice and history handlers hit-test the button bar
 * and light or run the button found. A story click on no button finishes the reveal or uses up one
 * awaited click, and the last one advances the page. HoveredButton is shared by the hovers so that
 * a sound plays on entering a button, and ClickWaitCount tells a complete page from one still
 * appearing.
 */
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
#include "core/keyboard_hook.h"
#include "input/confirm_box.h"
#include "input/mode_input.h"
#include "input/pointer_internal.h"
#include "input/save_files.h"
#include "input/story_pointer.h"
#include "input/system_commands.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "platform/clock.h"
#include "platform/presenter.h"
#include "platform/window.h"
#include "scene/frame_update.h"
#include "scene/message_text.h"
#include "scene/message_view.h"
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
#include "state/mode_table.h"
#include "media/jpeg_movie.h"

namespace {
constexpr uint32_t kClickGuardMs = 200;
}  // namespace

bool BarShown() { return Rec(kRecButtonBar).State != 0; }
bool WindowShown() { return Rec(kRecWindow).State != 0; }
bool BarHasLayout() { return Rec(kRecButtonBar).Id != 0; }
bool QuickSaveEnabled() { return Rec(kRecQuickSaveMessage).State != 0; }
bool PageComplete() { return ClickWaitCount >= 1; }
bool Enabled(int k) { return WindowLayout[k].Kind != 0; }

// The clamp keeps the reference inside the backlog whatever value SetHistoryCursor was given.
const MessageRecord& ViewedRecord() { return MessageHistory[std::clamp(HistoryCursor, 0, kMessageBacklogEnd)]; }

namespace {
bool PictureFullScreen() { return FullScreen != 0 && Direct3DPresent != 0; }
}  // namespace

bool HitButton(int k, int x, int y, float s) {
  const PartRecord& b = WindowLayout[k];
  return Enabled(k) && HitRect(x, y, b.X, b.Y, b.Width, b.Height, s);
}

// For areas given in window pixels, without the pointer scale. Both edges count: x 10 with width 5
// hits 10 to 15. The 64-bit sums cannot overflow for 32-bit record fields.
bool HitRaw(int x, int y, int64_t rx, int64_t ry, int64_t rw, int64_t rh) {
  return rx <= x && x <= rx + rw && ry <= y && y <= ry + rh;
}

namespace {
bool CurrentMessageUnread() {
  // A message the table has no place for counts as unread, so skipping of read text stops at it.
  if (ScriptNumber < 0 || ScriptNumber >= kReadMarkScripts || MessageIndex < 0 ||
      MessageIndex >= kReadMarksPerScript)
    return true;
  return ReadMarkTable[ScriptNumber * kReadMarksPerScript + MessageIndex] != 1;
}

}  // namespace

void PlayHoverSound() { PlaySoundByCode(kSoundHover, 7); }
void PlayChooseSound() { PlaySoundByCode(kSoundChoose, 9); }

// Moving within one button stays silent, because the index is compared before the sound.
void NoteHovered(int32_t index) {
  if (index == HoveredButton) return;
  PlayHoverSound();
  HoveredButton = index;
}

// The source corner goes into Width and Height and the size into SourceX and SourceY; hit tests on
// these layers therefore take their size from SourceX and SourceY.
void LightRecord(int32_t record, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  TransitionRecord& r = Rec(record);
  r.X = x;
  r.Y = y;
  r.Width = sx;
  r.Height = sy;
  r.SourceX = w;
  r.SourceY = h;
  r.Level = 255;
  r.State = 1;
}
void LightButton(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  LightRecord(kRecButtonHighlight, x, y, sx, sy, w, h);
}

void LightLayoutButton(int k) {
  const PartRecord& b = WindowLayout[k];
  LightButton(b.X, b.Y, b.AltSourceX, b.AltSourceY, b.Width, b.Height);
}

namespace {

// The page advance after the last click of a complete page.
void RunPageAdvance() {
  {
    SceneLockGuard lock;
    // The mark belongs to the message just finished, so it has to be set before MessageIndex moves
    // on. Outside such a script neither is touched.
    if (IsAdvScriptSet()) {
      // A replayed scene leaves no read marks.
      if (GameMode == kModeStory && ScriptNumber >= 0 && ScriptNumber < kReadMarkScripts && MessageIndex >= 0 &&
          MessageIndex < kReadMarksPerScript)
        ReadMarkTable[ScriptNumber * kReadMarksPerScript + MessageIndex] = 1;
      MessageIndex += 1;
    }
    // A reference to slot 0, not a copy: after the shift below it still holds the finished message
    // until the memset empties it.
    MessageRecord& current = MessageHistory[0];
    // An empty message, or one whose text layer is off, is not added to the history. The shift
    // overlaps itself, hence memmove, and the oldest record drops off the end.
    if (current.Text[0] != 0 && Rec(kRecText).State != 0)
      std::memmove(&MessageHistory[1], &MessageHistory[0], sizeof(MessageRecord) * kMessageBacklogEnd);
    // A '~' as the third byte of the finished text switches the text layer off; it must be read
    // before the record is cleared.
    if (current.Text[2] == '~') Rec(kRecText).State = 0;
    std::memset(&current, 0, sizeof current);
    HistoryCursor = 0;
  }
  NotifyModeChange(GetMainWindow(), 0x800);
  // Either VoiceContinue or bit 0 of the page-end flags lets the voice run on. The flags are
  // cleared right after, so the bit holds for one page end.
  if (VoiceContinue == 0 && (PageEndFlags & 1) == 0) StopSounds(1);
  PageEndFlags = 0;
  Rec(kRecHoverHighlight).State = 0;
  // Keeps the movie's last frame number in the background record, where the movie bar's jump reads
  // the frame to restart from.
  if (TempMovieRecord.Active != 0) Rec(kRecBackground).Rate = GetJpegMovieLastFrame();
  ScriptRuns = 1;
  SoundSettings.AutoWaitEnd = 0;
  SoundSettings.AutoDelayStart = 0;
  // A pending statement count replaces the current one once and is then used up; 0 means none is
  // waiting.
  if (PendingStatementCount != 0) {
    StatementCount = PendingStatementCount;
    PendingStatementCount = 0;
  }
}

void FinishRevealOnClick() {
  // One click ends one thing: the text is completed when there was no transition to finish.
  if (!FinishTransitionOnClick()) FinishTextOnClick();
}

// The bar buttons' hover of the story and choice modes.
void HoverBarButtons(int32_t mode, int x, int y, float s) {
  const bool story = IsStoryMode(mode);
  if (story && SystemLocked) return;
  // Runs before the bar test, so the side menu follows the pointer even with the bar hidden.
  UpdateSideMenu(x, y);
  // While a story is being skipped the old highlight is left as it is, since the clearing comes
  // after this return.
  if (!BarShown() || (story && SkipFlag)) return;
  Rec(kRecButtonHighlight).State = 0;
  WindowIconRecord.Level = 0;
  const bool complete = PageComplete();
  const bool layout = BarHasLayout();
  // Extra conditions of the buttons by mode.
  auto allowed_plain = [&] { return !story || complete; };
  // Saving and loading need a complete page and a bar layout in the story, just a layout in the
  // replay choices, and are refused in the reduced choice mode.
  auto allowed_saving = [&] {
    if (story) return complete && layout;
    if (mode == kModeSingleChoiceReduced) return false;
    if (IsReplayChoiceMode(mode)) return layout;
    return true;
  };
  int lit = -1;
  if (HitButton(kLayoutVoice, x, y, s) && ViewedRecord().VoiceNumber != 0) lit = kLayoutVoice;
  // In the story a hit on the voice button settles the matter. In the choice modes the later tests
  // may still override it: erase replaces voice, and a button from the list replaces either.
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
  // The base is added to the layout number because HoveredButton is also used for plain record
  // numbers by the menus.
  NoteHovered(kBarHoverBase + lit);
}

// The VOICE area of the history.
bool HitHistoryVoice(int x, int y, float s) {
  // At this width the area is a fixed rectangle, x 743 to 767 and y 454 to 474, tested without the
  // scale or the layout record.
  if (ScreenWidth == 800) return HitRaw(x, y, 743, 454, 24, 20);
  return HitButton(kLayoutVoice, x, y, s);
}

void HoverHistory(int x, int y, float s) {
  Rec(kRecButtonHighlight).State = 0;
  if (HitHistoryVoice(x, y, s) && ViewedRecord().VoiceNumber != 0) {
    if (ScreenWidth == 800) LightButton(743, 454, 206, 272, 24, 20);
    else LightLayoutButton(kLayoutVoice);
    NoteHovered(kBarHoverBase + kLayoutVoice);
    return;
  }
  HoveredButton = -1;
}

}  // namespace

void ToggleSkip() {
  // Skip and auto exclude each other: switching either one clears the other, whichever way the
  // switch goes.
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
  // The mode is kept so that ClickHiddenWindow can bring it back.
  PreviousGameMode = mode;
  GameMode = kModeWindowHidden;
  NotifyModeChange(GetMainWindow(), 0x800);
}

void QuickSaveFromBar() { QuickSave(); }

namespace {
void LeaveHistoryByClick() {
  SceneLockGuard lock;
  const bool choice = IsChoiceMode(PreviousGameMode);
  // After a choice mode the newest message sits in record 1, so the colour is taken from there and
  // the history cursor returns to it.
  const int k = choice ? 1 : 0;
  FillGlyphColor(MessageHistory[k].Color);
  RestoreLayerImage();
  // In a choice mode record 0 holds the choice text.
  MessageRecord& current = MessageHistory[0];
  const int count = choice ? LayOutChoiceText() : LayOutText(current, true);
  Rec(kRecText).SourceY = count;
  Rec(kRecText).Rate = count;
  const int32_t p = PreviousGameMode;
  ShowNameOf(current, IsStoryChoiceMode(p) || IsReplayChoiceMode(p));
  Rec(kRecText).Id = 0;
  Rec(kRecText).Level = 255;
  GameMode = PreviousGameMode;
  HistoryCursor = k;
}

void HistoryLeftClick(int x, int y, float s) {
  // The fixed area at width 800 works without the bar; at other widths the voice button is part of
  // the bar and needs it shown.
  const bool on_voice = ScreenWidth == 800 ? HitHistoryVoice(x, y, s) : (BarShown() && HitHistoryVoice(x, y, s));
  if (on_voice) {
    // A click on the area stays in the history even when the viewed message has no voice.
    if (ViewedRecord().VoiceNumber != 0) ReplayHistoryVoice();
    return;
  }
  LeaveHistoryByClick();
}

void OpenChartFromBar() {
  SceneLockGuard lock;
  ComposeSceneIntoBackground();
  // The mode is saved before the next line replaces it, in the same field the confirmation box
  // returns through by name.
  ConfirmBoxReturnMode = GameMode;
  GameMode = kModeChartFromBar;
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = 2;
  fade.Level = 0;
  fade.Rate = 9500;
  TransitionStartTime = NowMs();
  // Three bytes a pixel: 1440000 bytes for an 800 by 600 screen.
  if (PartsMask) std::memset(PartsMask, 0, size_t(ScreenWidth) * size_t(ScreenHeight) * 3);
}

// A left click of modes 0, 1 and 22 on the bar or the page.
void StoryLeftClick(int32_t mode, int x, int y, float s) {
  const bool bar = BarShown(), window = WindowShown(), layout = BarHasLayout();
  // Until the page is complete just skip and voice respond; a click anywhere else, other buttons
  // included, finishes the reveal.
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
      // With read-only skipping on, an unread message refuses the switch in these two modes. This
      // blocks switching off as well as on.
      if ((mode == kModeStory || mode == kModeStoryClick) && SkipReadOnly && CurrentMessageUnread()) return;
      ToggleSkip();
      // The click goes in at the picture's corner and, with no button there, counts as a click on
      // the page. The page so moves on at once instead of waiting for another click.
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
  // Both quick buttons depend on this state as well as on the layout and the window; loading also
  // needs a quick save to be there. When a condition fails, the click goes on to the tests below.
  if (QuickSaveEnabled()) {
    if (layout && window && HitButton(kLayoutQuickSave, x, y, s)) {
      act(QuickSaveFromBar);
      return;
    }
    if (layout && window && QuickSavePresent && HitButton(kLayoutQuickLoad, x, y, s)) {
      // Loading throws the current play away, so it asks first, while saving acts at once.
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
      // The quick-save notice is switched off first so that it is not still up when the screen
      // opens.
      Rec(kRecQuickSaveNotice).State = 0;
      DoSystemCommand(GetMainWindow(), kCommandSaveScreen);
    });
    return;
  }
  if (layout && window && HitButton(kLayoutLoad, x, y, s)) {
    act([] {
      Rec(kRecQuickSaveNotice).State = 0;
      DoSystemCommand(GetMainWindow(), kCommandLoadScreen);
    });
    return;
  }
  if (window && HitButton(kLayoutExit, x, y, s)) {
    act([] { DoSystemCommand(GetMainWindow(), kCommandTitle); });
    return;
  }
  const TransitionRecord& chart = Rec(kRecChartButton);
  if (Enabled(kLayoutChart) && chart.State != 0 && HitRect(x, y, chart.X, chart.Y, chart.SourceX, chart.SourceY, s)) {
    act(OpenChartFromBar);
    return;
  }
  PartRecord& lock_button = WindowLayout[kLayoutSideLock];
  // Tested in raw pixels, unlike the buttons above, so the scale does not move this area.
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
  // Each page click uses up one wait: with a count of 2 the first click leaves 1 and the page
  // stays, and the second brings 0 and advances it.
  ClickWaitCount -= 1;
  if (ClickWaitCount == 0) RunPageAdvance();
}

void StoryRightClick(int32_t mode) {
  // The first right click just ends skipping or auto play; it takes another to hide the window.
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
    Rec(kRecButtonHighlight).State = 0;
    FocusGameWindow();
    NotifyModeChange(GetMainWindow(), 0x800);
    return;
  }
  if (WindowShown()) HideWindow(mode);
}

}  // namespace

float PointerScale() {
  if (PictureFullScreen()) {
    const PresentGeometry g = ReadPresentGeometry();
    // Falls back to the mouse scale as long as the presenter has no usable geometry.
    if (g.window_width > 0 && g.scale > 0.0f) return g.scale;
  }
  return MouseScale;
}

void AdjustPointerPoint(int* x, int* y) {
  if (!PictureFullScreen()) return;
  const PresentGeometry g = ReadPresentGeometry();
  // Shifts the point without dividing by the scale, because HitRect scales the rectangles instead.
  // With an offset of 160 a window x of 400 becomes 240. Without geometry the point stays as it
  // is.
  if (g.window_width <= 0) return;
  *x = int(std::trunc(float(*x) - g.offset_x));
  *y = int(std::trunc(float(*y) - g.offset_y));
}

bool HitRect(int x, int y, int32_t rx, int32_t ry, int32_t rw, int32_t rh, float s) {
  // The rectangle is scaled up to the pointer: at scale 1.5, x 100 and width 40 cover 150 to 210,
  // both edges included. The sums are made in 64 bits so that large fields cannot overflow.
  const float fx = float(x), fy = float(y);
  return s * float(rx) <= fx && fx <= s * float(int64_t(rx) + rw) && s * float(ry) <= fy &&
         fy <= s * float(int64_t(ry) + rh);
}

void GetSkipHighlightOffsets(int* dx, int* dy) {
  // At width 800 the horizontal offset depends on quick saving, 136 with it and 114 without; other
  // widths need none.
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
  // The stored cursor keeps window coordinates, and the shift is applied to these copies.
  int x = CursorPosition.X, y = CursorPosition.Y;
  AdjustPointerPoint(&x, &y);
  const float s = PointerScale();
  if (FullScreen) UpdateCaptionBarHover(0, y);
  if (IsChangeMenuShown()) HoverChangeMenu(x, y);
  const int32_t mode = GameMode;
  if (const PointerHandler hover = ModeRowOf(mode).Hover) hover(mode, x, y, s);
}

void OnLeftClick(int x, int y) {
  // The guard is asked first so that an expired one is cleared even while skipping. With skip on,
  // a click passes in spite of the guard.
  if (!CheckClickGuard() && !SkipFlag) return;
  AdjustPointerPoint(&x, &y);
  const float s = PointerScale();
  const int32_t mode = GameMode;
  if (IsChangeMenuShown() && mode != kModeOption && mode != kModeSaveMenu && mode != kModeLoadMenu) {
    // The change menu gets the click when the page is waiting or a choice is open. If it does not
    // take it, the mode's own handler follows.
    if ((ClickWaitCount != 0 || IsChoiceMode(mode)) && ClickChangeMenu(x, y)) return;
  }
  if (const PointerHandler click = ModeRowOf(mode).LeftClick) click(mode, x, y, s);
}

void OnRightClick(int x, int y) {
  AdjustPointerPoint(&x, &y);
  const int32_t mode = GameMode;
  if (const PointerHandler click = ModeRowOf(mode).RightClick) click(mode, x, y, PointerScale());
}

void HoverStoryMode(int32_t mode, int x, int y, float s) { HoverBarButtons(mode, x, y, s); }
void ClickStoryMode(int32_t mode, int x, int y, float s) { StoryLeftClick(mode, x, y, s); }
void RightClickStoryMode(int32_t mode, int, int, float) { StoryRightClick(mode); }
void HoverChoiceModes(int32_t mode, int x, int y, float s) {
  HoverBarButtons(mode, x, y, s);
  // The rows come second because the bar's hover leaves HoveredButton to them when no bar button
  // is hit.
  HoverChoiceRows(x, y);
}
void RightClickChoiceModes(int32_t mode, int, int, float) { ChoiceRightClick(mode); }
void ClickHiddenWindow(int32_t, int, int, float) { GameMode = PreviousGameMode; }
void HoverHistoryMode(int32_t, int x, int y, float s) { HoverHistory(x, y, s); }
void ClickHistoryMode(int32_t, int x, int y, float s) { HistoryLeftClick(x, y, s); }
void RightClickHistoryMode(int32_t, int, int, float) { LeaveHistoryByClick(); }

void SimulateClick() {
  if (PictureFullScreen()) {
    const PresentGeometry g = ReadPresentGeometry();
    if (g.window_width > 0) {
      // OnLeftClick takes the offset off again, so passing it in lands on the corner. An offset of
      // 160.5 goes in as 160, gives -0.5 and truncates to 0.
      OnLeftClick(int(g.offset_x), int(g.offset_y));
      return;
    }
  }
  OnLeftClick(0, 0);
}

void AdvanceMessage() {
  const int32_t mode = GameMode;
  if (!IsStoryMode(mode) && mode != kModeStoryClick) return;
  if (!PageComplete()) {
    FinishRevealOnClick();
    return;
  }
  // Drops all remaining waits at once, where a pointer click takes off one.
  ClickWaitCount = 0;
  RunPageAdvance();
}

void ArmClickGuard() {
  ClickGuard = NowMs() + kClickGuardMs;
  // 0 stands for no guard, so a deadline that wraps to exactly 0 is moved to 1.
  if (ClickGuard == 0) ClickGuard = 1;
}

bool CheckClickGuard() {
  if (ClickGuard == 0) return true;
  // The signed difference stays right across a clock wrap. Armed at 1000, the guard ends at 1200:
  // a click at 1200 is still refused and one at 1201 passes.
  if (int32_t(NowMs() - ClickGuard) <= 0) return false;
  // Cleared once it has expired; a stale deadline would look like a future one after the clock had
  // run on for half its range.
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
  // The running voice is stopped first so that the replay does not sound over it.
  StopSounds(1);
  PlaySoundByCode(kSoundCharacterVoice + record.VoiceChannel, record.VoiceNumber);
}

void ReplayVoice(int32_t channel, int32_t number) {
  // Number 0 means no voice, and returning before StopSounds leaves what is playing alone.
  if (SystemLocked || number == 0) return;
  StopSounds(1);
  PlaySoundByCode(channel + 7, number);
}

