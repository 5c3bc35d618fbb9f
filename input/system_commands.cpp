/*
 * Turns held keys and system command ids into changes of the game mode, the history view and the
 * pointer position. PollKeyboard lets the first held key decide; some keys go to the mode's own
 * handler first, and Page Up and Page Down pass through DoSystemCommand. History steps and the
 * hidden window keep the mode to return to in PreviousGameMode, the option screen in OptionReturn.
 * KeysReleased limits several keys to one action a press: the action clears it, and a poll that
 * finds none of the tested keys held sets it.
 */
#include "input/system_commands.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "core/compositor.h"
#include "core/game_state.h"
#include "core/picture_presenter.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "core/display_modes.h"
#include "input/confirm_box.h"
#include "scene/message_view.h"
#include "input/pointer_input.h"
#include "media/file_movie.h"
#include "media/sound_device.h"
#include "platform/clock.h"
#include "platform/presenter.h"
#include "platform/window.h"
#include "scene/message_text.h"
#include "scene/transition.h"
#include "screens/backlog.h"
#include "screens/option_screen.h"
#include "screens/screen_tables.h"
#include "screens/sound_dialogs.h"
#include "script/mode_commands.h"
#include "screens/save_menu.h"
#include "script/movie_script.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/variables.h"
#include "state/mode_table.h"
#include "media/background_sounds.h"
#include "media/jpeg_movie.h"
#include "media/sound_lines.h"

namespace {
// The oldest history record a step may reach.
constexpr int32_t kHistoryOldest = 133;

bool InList(int32_t m, std::initializer_list<int32_t> list) {
  return std::find(list.begin(), list.end(), m) != list.end();
}

// Ctrl counts only while the game window has the keyboard.
bool CtrlHeld() { return IsKeyDown(Key::Ctrl) && IsGameWindowForeground(); }

void StopSkipFromKey() {
  SkipFlag = 0;
  NotifyModeChange(FullScreen ? nullptr : GetMainWindow(), 0x800);
}

// The caller passes the mode it read before the step, because LeaveHistoryByCommand returns to it.
// The copied image has three bytes a pixel, so 640 by 480 takes 921600 bytes.
void EnterHistory(int32_t mode, bool stamp) {
  if (stamp) Rec(kRecHoverHighlight).Id = int32_t(NowMs());
  FillGlyphColor(kHistoryColor);
  if (LayerImage0 && NextBackGroundBuffer)
    std::memcpy(NextBackGroundBuffer, LayerImage0, size_t(ScreenWidth) * size_t(ScreenHeight) * 3);
  PreviousGameMode = mode;
  GameMode = kModeHistory;
  if (stamp && SkipFlag) {
    SkipFlag = 0;
    NotifyModeChange(GetMainWindow(), 0x800);
  }
}

// The record under the cursor on view: its text, its name and the text record.
void ShowHistoryRecord(bool rebuild_widths) {
  MessageRecord& record = MessageHistory[std::clamp(HistoryCursor, 0, kMessageBacklogEnd)];
  if (rebuild_widths) {
    // Only record 0 needs clearing: the one caller that asks for a rebuild has just stepped onto
    // it.
    std::memset(MessageHistory[0].CellWidths, 0, sizeof MessageHistory[0].CellWidths);
    std::memset(MessageHistory[0].CellLines, 0, sizeof MessageHistory[0].CellLines);
  }
  const int count = LayOutText(record, true);
  if (rebuild_widths) AccumulateCellWidths();
  ShowNameOf(record, false);
  Rec(kRecText).Id = 0;
  Rec(kRecText).Level = 255;
  Rec(kRecText).Rate = count;
  AutoFlag = 0;
  SkipFlag = 0;
}

// With the backlog enabled, a step opens it or scrolls it by five, and the history cursor stays
// put. Otherwise the cursor moves one record back under the scene lock.
void HistoryOlder() {
  if (CtrlHeld()) return;
  const int32_t mode = GameMode;
  if (mode == kModeView || Rec(kRecText).State == 0) return;
  if ((MovieState & 0x1000) && TempMovieRecord.StepTick != 255) return;
  if (IsBacklogEnabled()) {
    if (IsStoryMode(mode) || IsStoryChoiceMode(mode) ||
        InList(mode, {kModeHistory, kModeButtons, kModeButtonsAlt, kModeSingleChoice, kModeCustomSelect}))
      OpenBacklog();
    else if (mode == kModeBacklog)
      for (int i = 0; i < 5; ++i) ScrollBacklog(1);
    return;
  }
  const int32_t h = HistoryCursor;
  if (h < 0 || h >= kHistoryOldest) return;
  // An empty text marks the end of the recorded history, so the cursor stays on the last filled
  // record.
  if (MessageHistory[h + 1].Text[0] == 0) return;
  if (ClickWaitCount > 0) {
    if (!IsStoryMode(mode) && !IsStoryChoiceMode(mode) &&
        !InList(mode, {kModeHistory, kModeSingleChoice, kModeCustomSelect}))
      return;
    SceneLockGuard lock;
    HistoryCursor = h + 1;
    if (h == 0) EnterHistory(mode, true);
    ShowHistoryRecord(false);
    return;
  }
  if (!IsChoiceMode(mode) && mode != kModeHistory && mode != kModeCustomSelect) return;
  SceneLockGuard lock;
  HistoryCursor = h + 1;
  // Without a click wait, the step from record 1 to 2 enters the history, while one from 0 to 1
  // shows record 1 in the same mode. This matches the floor of 1 that HistoryNewer uses for a
  // choice mode.
  if (h == 1) EnterHistory(mode, false);
  ShowHistoryRecord(false);
}

// Runs under the caller's scene lock. k is the record whose colour comes back: 1 after a choice
// mode, else 0. For the listed choice modes the choice text is laid out again, since the history
// view replaced it.
void LeaveHistoryByCommand(int k) {
  const int32_t p = PreviousGameMode;
  if (IsStoryChoiceMode(p) || IsReplayChoiceMode(p) || p == kModeSingleChoice) {
    ShowNameOf(MessageHistory[0], false);
    const int count = LayOutChoiceText();
    Rec(kRecText).SourceY = count;
    Rec(kRecText).Rate = count;
  }
  FillGlyphColor(MessageHistory[k].Color);
  RestoreLayerImage();
  GameMode = PreviousGameMode;
  if (k == 0) HistoryCursor = 0;
}

void HistoryNewer() {
  const int32_t mode = GameMode;
  if (IsStoryMode(mode) || mode == kModeStoryClick) {
    if (FullScreen && AltTabAllowed) AdvanceMessage();
    else OnLeftClick(-1, -1);
    return;
  }
  if (mode == kModeBacklog) {
    for (int i = 0; i < 5; ++i) ScrollBacklog(-1);
    return;
  }
  if (mode != kModeHistory) return;
  const int k = IsChoiceMode(PreviousGameMode) ? 1 : 0;
  SceneLockGuard lock;
  // The step and the leave can happen in one call: with k = 1, cursor 2 becomes 1, record 1 is
  // shown and the history ends at once, while cursor 3 becomes 2 and stays in the history.
  if (HistoryCursor > k) {
    HistoryCursor = std::min(HistoryCursor, kMessageBacklogEnd) - 1;
    const bool rebuild = HistoryCursor == 0 && MessageHistory[0].LayoutKind != 0;
    ShowHistoryRecord(rebuild);
  }
  // Back on the live record: the history ends.
  if (HistoryCursor <= k) LeaveHistoryByCommand(k);
}

void ReturnToTitle() {
  const int32_t mode = GameMode;
  if (mode == kModeTempMovie) return;
  // A running transition blocks the question, except in the save and load menus.
  if (mode != kModeSaveMenu && mode != kModeLoadMenu && CurrentTransition != 0) return;
  OpenConfirmBox(MenubarShown ? 5 : 1, 0);
}

void SoundSettingsDialog() {
  SkipFlag = 0;
  NotifyModeChange(GetMainWindow(), 0x800);
  Rec(kRecButtonHighlight).State = 0;
  RunSoundSettingsDialog(VoiceChannelNames[2][0] == 0 ? 106 : 109);
  FocusGameWindow();
}

void OpenOptions() {
  // No screen without a block from SetOptionSetup.
  if (!IsOptionScreenRequested()) return;
  const int32_t mode = GameMode;
  if (InList(mode, {kModeClickWait, kModeOption, kModeSaveMenu, kModeLoadMenu})) return;
  if (mode == kModeMoviePreview) {
    if (!HasWindowMovie()) return;
    ReleaseWindowMovie();
  }
  {
    SceneLockGuard lock;
    StopSounds(125);
    PauseResumeBgse(false);
    PauseResumeBgcv(false);
    StopSoundLineBuffers();
    // Composed before the mode and the transition change, while both still describe the scene
    // being left.
    ComposeSceneFrame();
    // These values must be stored before the lines below overwrite ScriptRuns, CurrentTransition
    // and GameMode.
    OptionReturn = {mode, CurrentTransition, ScriptRuns, HistoryCursor};
    ScriptRuns = 0;
    OpenOptionScreen();
    CurrentTransition = 0;
    GameMode = kModeOption;
  }
  FocusGameWindow();
}

void OpenSaveScreen(bool save) {
  // Skip ends even when the checks below then refuse to open the screen.
  if (SkipFlag) {
    SkipFlag = 0;
    NotifyModeChange(GetMainWindow(), 0x800);
  }
  if (MenubarShown) return;
  const int32_t mode = GameMode;
  const bool story = (mode == kModeStory && ClickWaitCount > 0) || IsStoryChoiceMode(mode) ||
                     mode == kModeSingleChoice || mode == kModeCustomSelect;
  const bool movie = mode == kModeTempMovie && Rec(kRecBackground).State != 1;
  const bool menu = mode == kModeCustomMenu || mode == kModeSystemMenu;
  if (!story && !movie && !menu) return;
  if (story || movie) {
    AutoFlag = 0;
    if (story) NotifyModeChange(GetMainWindow(), 0x800);
    Rec(kRecButtonHighlight).State = 0;
  }
  SceneLockGuard lock;
  if (story || menu) StopSounds(125);
  if (story) {
    PauseResumeBgse(false);
    PauseResumeBgcv(false);
  }
  StopSoundLineBuffers();
  LoadSaveMenuDefinition(save ? GetSaveMenuDefinition() : GetLoadMenuDefinition(), mode);
  GameMode = save ? kModeSaveMenu : kModeLoadMenu;
  Rec(kRecHoverHighlight).State = 0;
}

// ---- Keyboard ----

// The text-choice rows: at 640 the row targets as the keys always had them; at the other
// widths the centres of the pointer's rows.
void TextChoiceTarget(int i, int* x, int* y) {
  if (ScreenWidth == 640) {
    *x = 264;
    *y = 400 + 24 * i;
  } else {
    *x = 395;
    *y = 504 + 32 * i;
  }
}

// A logical point to window pixels as the picture is drawn.
void LogicalToWindow(int lx, int ly, int* wx, int* wy) {
  // Without a Direct3D full-screen picture, or while its geometry has no width yet, the plain
  // mouse scale applies with no offset. With offset 100 and scale 1.5, logical x 400 becomes 700.
  float ox = 0.0f, oy = 0.0f, s = MouseScale;
  if (FullScreen && Direct3DPresent) {
    const PresentGeometry g = ReadPresentGeometry();
    if (g.window_width > 0) {
      ox = g.offset_x;
      oy = g.offset_y;
      s = g.scale;
    }
  }
  *wx = int(ox + float(lx) * s);
  *wy = int(oy + float(ly) * s);
}

// CursorPosition is set along with the real pointer because EnterKey clicks at that stored
// position.
void WarpTo(int wx, int wy) {
  CursorPosition = {wx, wy};
  WarpPointer(wx, wy);
}

void WarpToLogical(int lx, int ly) {
  int wx = 0, wy = 0;
  LogicalToWindow(lx, ly, &wx, &wy);
  WarpTo(wx, wy);
}

int ObjectTop(int i) { return ScreenObjectTable[std::clamp(i, 0, kScreenObjectCount - 1)].Y; }

void ChoiceCursor(bool up) {
  const int32_t mode = GameMode;
  const bool window = Rec(kRecChoiceButtons).State != 0;
  if (mode == kModeSingleChoice) {
    ChoiceKeyIndex = 0;
    if (up) WarpTo(400, ObjectTop(0) + 10);
    else if (window) WarpToLogical(400, ObjectTop(0) + 10);
    return;
  }
  if (!IsStoryChoiceMode(mode) && !IsReplayChoiceMode(mode)) return;
  // Two rows in the first mode of each family, one more in each mode after it.
  const int count = IsStoryChoiceMode(mode) ? mode - kModeChoice + 2 : mode - kModeReplayChoice + 2;
  // The index outlives a choice, so one left over from a longer list is put back to -1, which
  // means no row picked yet.
  int& i = ChoiceKeyIndex;
  if (i < -1 || i >= count) i = -1;
  // From no row, Up picks row 0 and Down picks row 1. With three rows, Down goes 1, 2 and then
  // stays at 2. At either end the button rows warp the pointer again, while the text rows below
  // leave it alone.
  if (window) {
    if (up) i = i <= 0 ? 0 : i - 1;
    else if (i < 0) i = 1;
    else if (i + 1 < count) i = i + 1;
    WarpToLogical(400, ObjectTop(i) + 10);
    return;
  }
  if (up) {
    if (i == 0) return;
    i = i < 0 ? 0 : i - 1;
  } else {
    if (i < 0) i = 1;
    else if (i + 1 < count) i = i + 1;
    else return;
  }
  int x = 0, y = 0;
  TextChoiceTarget(i, &x, &y);
  WarpToLogical(x, y);
}

// PollKeyboard takes one off the counter before each call, so after an accepted press seven polls
// are refused and the eighth acts: a held Enter repeats every eight polls.
void EnterKey(int32_t mode) {
  if (EnterRepeatCount > 0) return;
  EnterRepeatCount = 8;
  if (IsStoryMode(mode) || mode == kModeStoryClick) {
    if (SkipFlag) StopSkipFromKey();
    else OnLeftClick(CursorPosition.X, CursorPosition.Y);
    return;
  }
  // Outside the story modes one click uses up the latch, so holding the key does not click again
  // until the latch is set anew.
  if (KeyUpLatch) {
    OnLeftClick(CursorPosition.X, CursorPosition.Y);
    KeyUpLatch = 0;
  }
}

void CtrlKey(int32_t mode) {
  const bool allowed =
      IsStoryMode(mode) || InList(mode, {kModeButtons, kModeButtonsAlt, kModeStoryClick, kModeClickWait, kModeWait}) ||
      (mode == kModeChoiceBuild && Rec(kRecTelop).Width == 0);
  if (!allowed) return;
  if (mode == kModeStory && SkipReadOnly && IsAdvScriptSet() && CallFrame.CallActive == 0) {
    // The marks lie script after script, so message 5 of script 2 is at 2 * kReadMarksPerScript +
    // 5. A number outside the table counts as unread, and the range test must come before the
    // lookup.
    const bool inside = ScriptNumber >= 0 && ScriptNumber < kReadMarkScripts && MessageIndex >= 0 &&
                        MessageIndex < kReadMarksPerScript;
    if (!inside || ReadMarkTable[ScriptNumber * kReadMarksPerScript + MessageIndex] != 1) return;
  }
  SimulateClick();
}

// A first press hides the window and a second brings it back through PreviousGameMode. Story modes
// allow hiding only during a click wait with the window shown.
void SpaceKey(int32_t mode) {
  if (SkipFlag) StopSkipFromKey();
  if (mode == kModeWindowHidden) {
    const int32_t p = PreviousGameMode;
    if (IsStoryMode(p) || IsChoiceMode(p)) GameMode = p;
    return;
  }
  const bool story = IsStoryMode(mode) && ClickWaitCount >= 1 && Rec(kRecWindow).State != 0;
  if (story || IsChoiceMode(mode)) {
    PreviousGameMode = mode;
    GameMode = kModeWindowHidden;
    NotifyModeChange(GetMainWindow(), 0x800);
  }
}
}  // namespace

// The result is true for an unknown id too, so it does not tell whether a command ran.
bool DoSystemCommand(void*, int id) {
  switch (id) {
    case kCommandHistoryOlder:
      HistoryOlder();
      break;
    case kCommandHistoryNewer:
      HistoryNewer();
      break;
    case kCommandTitle:
      ReturnToTitle();
      break;
    case kCommandQuit:
      OpenConfirmBox(2, 0);
      break;
    case kCommandSoundSettings:
      SoundSettingsDialog();
      break;
    case kCommandOption:
      OpenOptions();
      break;
    case kCommandSaveScreen:
      OpenSaveScreen(true);
      break;
    case kCommandLoadScreen:
      OpenSaveScreen(false);
      break;
    default:
      break;
  }
  return true;
}

void SetReturnMenuCaption(const char*, int script) { JumpTargetScript = script; }

void OnWindowClose() {
  // Nothing can be shown any more: ended without the confirmation box.
  if (IsGameWindowLost()) {
    RequestQuit();
    return;
  }
  if (GameMode == kModeConfirm) return;
  // The window is restored first so that the question can be seen.
  if (IsGameWindowMinimized()) RestoreGameWindow();
  OpenConfirmBox(2, 0);
}

void PollKeyboard() {
  // Counted down before the foreground test, so the Enter delay also runs out while another window
  // is in front.
  EnterRepeatCount -= 1;
  if (!IsGameWindowForeground()) return;
  const int32_t mode = GameMode;
  // A screen's own keys come first.
  const KeyHandler keys = ModeRowOf(mode).Keys;
  // The first held key decides.
  if (IsKeyDown(Key::Enter)) {
    EnterKey(mode);
    return;
  }
  if (IsKeyDown(Key::Ctrl)) {
    CtrlKey(mode);
    return;
  }
  if (IsKeyDown(Key::Escape)) {
    if (keys && keys(Key::Escape)) return;
    if (IsGameWindowMinimized() || !KeysReleased) return;
    ChoiceKeyIndex = -1;
    OpenConfirmBox(2, 0);
    return;
  }
  // F1 does nothing here, but while held it hides the keys below from this poll and leaves
  // KeysReleased as it was.
  if (IsKeyDown(Key::F1)) return;
  if (IsKeyDown(Key::Space)) {
    if (!KeysReleased) return;
    SpaceKey(mode);
    KeysReleased = 0;
    return;
  }
  if (IsKeyDown(Key::PageUp)) {
    if (!KeysReleased) return;
    DoSystemCommand(GetMainWindow(), kCommandHistoryOlder);
    KeysReleased = 0;
    return;
  }
  if (IsKeyDown(Key::PageDown)) {
    if (!KeysReleased) return;
    DoSystemCommand(GetMainWindow(), kCommandHistoryNewer);
    KeysReleased = 0;
    return;
  }
  if (IsKeyDown(Key::Backspace)) {
    if (!KeysReleased) return;
    if ((IsStoryMode(mode) || IsChoiceMode(mode) || mode == kModeHistory) && !SkipFlag) ReplayHistoryVoice();
    KeysReleased = 0;
    return;
  }
  const bool up = IsKeyDown(Key::Up);
  if (up || IsKeyDown(Key::Down)) {
    // The mode's handler is asked before the latch, so it gets a held arrow at every poll;
    // returning true keeps the key from the choice rows.
    if (keys && keys(up ? Key::Up : Key::Down)) return;
    if (!KeysReleased) return;
    ChoiceCursor(up);
    KeysReleased = 0;
    return;
  }
  const bool left = IsKeyDown(Key::Left);
  if (left || IsKeyDown(Key::Right)) {
    if (keys) keys(left ? Key::Left : Key::Right);
    EnterRepeatCount = 0;
    return;
  }
  if (IsKeyDown(Key::W)) {
    EnterRepeatCount = 0;
    return;
  }
  if (IsKeyDown(Key::E)) {
    // Only with the bar shown in layout type 2.
    if (KeysReleased && Rec(kRecButtonBar).State != 0 && Rec(kRecButtonBar).Id == 2) {
      KeysReleased = 0;
      EnterRepeatCount = 0;
    }
    return;
  }
  // Reached only when none of the keys above is held, so changing from one held key to another
  // without a gap does not release the latch.
  KeysReleased = 1;
  EnterRepeatCount = 0;
}
