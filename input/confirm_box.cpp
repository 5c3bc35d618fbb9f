// The confirmation box: a frozen copy of the screen with the question pasted on, Yes and
// No lit under the pointer, and the pending action run on Yes.
#include "input/confirm_box.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/blend.h"
#include "core/image_archive.h"
#include "core/keyboard_hook.h"
#include "core/scene_lock.h"
#include "input/disc_folder.h"
#include "input/pointer_input.h"
#include "input/save_files.h"
#include "screens/save_menu.h"
#include "media/background_sounds.h"
#include "media/file_movie.h"
#include "media/jpeg_movie.h"
#include "media/memory_movie.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "media/sound_lines.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/presenter.h"
#include "platform/window.h"
#include "script/script_store.h"
#include "screens/change_menu.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/message.h"
#include "state/mode_table.h"
#include "state/movie.h"
#include "state/parts.h"
#include "state/save_state.h"
#include "state/scene_state.h"
#include "state/screen_buffers.h"
#include "state/script_state.h"
#include "state/settings.h"
#include "state/sound_state.h"
#include "state/scene_changes.h"

namespace {
// Sheet fields are places on the picture in ConfirmSheetBuffer, the others places on the frame;
// both count rows from the top. In each layout the buttons on screen are as wide as CellWidth: at
// 800 Yes runs from 232 to 360, which is 128.
struct BoxLayout {
  int PanelSheetRows, PanelScreenTop;  // 0 rows: nothing pasted
  int QuestionSheetY, QuestionPitch, QuestionWidth, QuestionX, QuestionY;
  int YesX0, YesX1, NoX0, NoX1, ButtonY0, ButtonY1;
  int CellWidth, CellHeight, CellSheetY;
};
constexpr BoxLayout k800 = {96, 252, 88, 32, 256, 274, 268, 232, 360, 440, 568, 305, 329, 128, 24, 96};
constexpr BoxLayout k1024 = {123, 322, 123, 30, 360, 332, 338, 299, 459, 566, 726, 390, 420, 160, 30, 123};
constexpr BoxLayout k640 = {0, 0, 123, 30, 360, 332, 338, 299, 459, 566, 726, 390, 420, 160, 30, 123};
constexpr int kQuestionHeight = 30;

// Widths other than 800 and 1024 use k640, whose panel has no rows, so OpenConfirmBox pastes
// neither panel nor question; its button places equal those of k1024.
const BoxLayout& Layout() { return ScreenWidth == 800 ? k800 : ScreenWidth == 1024 ? k1024 : k640; }

// Set once the sheet has been read; creating or freeing the box buffers clears it so that the next
// opening reads the sheet again.
uint8_t g_sheet_loaded = 0;

size_t ScreenBytes() { return size_t(ScreenWidth) * size_t(ScreenHeight) * 3; }

// Copies a w x h piece from the sheet at (sx, sy) to the picture at (x, y) at full
// strength; rows counted from the top, the piece clipped to both.
void PastePiece(uint8_t* picture, int sx, int sy, int w, int h, int x, int y) {
  if (!ConfirmSheetBuffer || !picture) return;
  for (int row = 0; row < h; ++row) {
    const int from = sy + row, to = y + row;
    if (from < 0 || from >= ScreenHeight || to < 0 || to >= ScreenHeight) continue;
    int cx = x, csx = sx, cw = w;
    // A piece starting left of the picture loses its first columns on both sides: x -16, sx 0, w
    // 128 becomes x 0, sx 16, w 112. The next line does the same for the sheet.
    if (cx < 0) { csx -= cx; cw += cx; cx = 0; }
    if (csx < 0) { cx -= csx; cw += csx; csx = 0; }
    cw = std::min({cw, ScreenWidth - cx, ScreenWidth - csx});
    // The width is cut down to a multiple of 8, so up to seven columns at the right are not
    // pasted: 100 becomes 96.
    cw -= cw % 8;
    if (cw <= 0) continue;
    BlendSpan(picture + PixelOffset(cx, to), ConfirmSheetBuffer + PixelOffset(csx, from), cw * 3, 255);
  }
}

bool HitButton(int button, int x, int y) {
  const BoxLayout& l = Layout();
  const int x0 = button == 0 ? l.YesX0 : l.NoX0, x1 = button == 0 ? l.YesX1 : l.NoX1;
  return HitRect(x, y, x0, l.ButtonY0, x1 - x0, l.ButtonY1 - l.ButtonY0, PointerScale());
}

void LightButton(int button) {
  const BoxLayout& l = Layout();
  TransitionRecord& h = Rec(kRecHoverHighlight);
  h.X = button == 0 ? l.YesX0 : l.NoX0;
  h.Y = l.ButtonY0;
  h.Width = l.CellWidth;
  h.Height = l.CellHeight;
  h.SourceX = button == 0 ? 0 : l.CellWidth;
  h.SourceY = l.CellSheetY;
  h.State = 1;
  h.Level = 255;
}

// Does not assign MovieState itself; YesLoadSlot and YesQuickLoad set it to 0 after calling this.
void StopAnyMovie() {
  if (MovieState == kStateOneShotMovie) {
    CloseJpegMovie();
    SetMovieCopyMode(0);
    StopFileMovie();
    CloseAviFrameReader();
    MovieBackgroundRecord.Sequence = 0;
  } else if (MovieState != 0) {
    SetMovieCopyMode(0);
    StopFileMovie();
    ReleaseWindowMovie();
  }
}

void StopBackgroundSlots() {
  PauseResumeBgse(false);
  PauseResumeBgcv(false);
  BackgroundSoundSlots = BackgroundSoundSlotsRecord{};
}

void StopSoundLines() {
  for (int line = 0; line < 5; ++line) StopSoundLine(line);
}

void ClearFrameBuffers(uint8_t work_fill) {
  if (NextBackGroundBuffer) std::memset(NextBackGroundBuffer, 0, ScreenBytes());
  if (WorkBuffer) std::memset(WorkBuffer, work_fill, size_t(ScreenWidth) * ScreenHeight * 4);
}

void StartScreenFade(int32_t state, int32_t rate, bool simple_at_once) {
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = state;
  fade.Level = 0;
  fade.Rate = rate;
  TransitionStartTime = NowMs();
  // With simple effects the fade starts at level 255 and with start time 0 instead of from level
  // 0; callers that pass false get the timed start in either case.
  if (simple_at_once && EffectsSimple) {
    fade.Level = 255;
    TransitionStartTime = 0;
  }
}

void Close() {
  // Does not touch GameMode. Anyone who needs ConfirmBoxReturnMode must read it before this call.
  ConfirmBoxKind = 0;
  ConfirmBoxReturnMode = 0;
}

// No and the right button: back to the mode that was up.
void AnswerNo() {
  // Also the way back when a load is refused by its file check and after a disc folder has opened.
  // The mode has to be restored before Close zeroes it.
  SceneLockGuard lock;
  PlaySoundByCode(kSoundChoose, 9);
  GameMode = ConfirmBoxReturnMode;
  Close();
  Rec(kRecHoverHighlight) = ConfirmBox.SavedHighlight;
  ConfirmBox.SavedHighlight = TransitionRecord{};
  ConfirmBox.HoveredButton = -1;
  if (ConfirmBox.MoviePaused && Direct3DPresent) SetWinLockGuard(1);
  ConfirmBox.MoviePaused = 0;
}

void YesTitle() {
  const int32_t mode = ConfirmBoxReturnMode;
  {
    SceneLockGuard lock;
    // For these modes the next background becomes the current one; it must be copied before
    // ClearFrameBuffers wipes NextBackGroundBuffer below.
    if (mode >= kModeSaveMenu && mode != kModeChart && mode != kModeCustomMenu && mode != kModeSystemMenu &&
        BackGroundBuffer && NextBackGroundBuffer)
      std::memcpy(BackGroundBuffer, NextBackGroundBuffer, ScreenBytes());
    if (mode >= kModeSaveMenu) {
      for (int k : {kRecCharacterSlot0, kRecCharacterSlot1, kRecObjectPart}) Rec(k).State = 0;
      Rec(kRecWindow).State = 0;
      Rec(kRecWindow).Level = 0;
      for (int k = 0; k < 6; ++k) Rec(kRecCharacterLayer0 + k).State = 0;
    }
    if (mode >= kModeSaveMenu || mode == kModeStory) {
      Rec(kRecNamePlate).State = 0;
      Rec(kRecText).State = 0;
    }
    StopAnyMovie();
    StopSounds(1);
    StopBackgroundSlots();
    std::memset(MessageHistory, 0, sizeof MessageHistory);
    ClickWaitCount = 0;
    GameMode = kModeSystemRun;
    if (IsChangeMenuSetUp()) ShowChangeMenu(0);
    CurrentTransition = kRecScreenFade;
    StatementCount = 0;
    Close();
    NotifyModeChange(GetMainWindow(), 0);
    RandomSeList.Mode = 0;
    ClearFrameBuffers(255);
    ScriptRuns = 0;
    Rec(kRecBackground).State = 1;
    Rec(kRecBackground).Id = 8;
    StartScreenFade(int32_t(0x80000000u), 4500, true);
    Rec(kRecAnimeWait) = TransitionRecord{};
    // Slots still shown get State 1; for modes from kModeSaveMenu up they were zeroed above and
    // stay off.
    for (int k : {kRecCharacterSlot0, kRecCharacterSlot1})
      if (Rec(k).State != 0) Rec(k).State = 1;
    HistoryCursor = 0;
  }
  StopSoundLines();
  StopSounds(110);
  StopBackgroundSlots();
  TempMovieRecord = TempMovieRecordData{};
}

void YesTitleAtOnce() {
  {
    SceneLockGuard lock;
    GameMode = kModeSystemRun;
    CurrentTransition = kRecScreenFade;
    StatementCount = 0;
    ClickWaitCount = 0;
    // The box with its lit button is drawn into the frame and kept as the background, so this must
    // run before the highlight record is cleared below.
    DrawConfirmBox();
    if (FrameBuffer && BackGroundBuffer) std::memcpy(BackGroundBuffer, FrameBuffer, ScreenBytes());
    NotifyModeChange(GetMainWindow(), 0);
    ClearFrameBuffers(255);
    Rec(kRecBackground).State = 1;
    Rec(kRecBackground).Id = 0;
    for (int k : {kRecWindow, kRecNamePlate, kRecText, kRecHoverHighlight, kRecScreenObjects, kRecObjectPart})
      Rec(k).State = 0;
    for (int k : {kRecCharacterSlot0, kRecCharacterSlot1}) {
      Rec(k).State = 0;
      Rec(k).Id = 0;
    }
    for (int k = 0; k < 6; ++k) Rec(kRecCharacterLayer0 + k).State = 0;
    Overlay(20) = TransitionRecord{};
    StartScreenFade(0x4000, 4500, true);
    HistoryCursor = 0;
    RandomSeList.Mode = 0;
    ScriptRuns = 0;
    CallFrame.CallActive = 0;
    if (MovieState == kStateOneShotMovie) {
      CloseJpegMovie();
      MovieState = 0;
    }
    Close();
  }
  StopSoundLines();
  StopSounds(1);
  StopSounds(110);
  StopBackgroundSlots();
  std::memset(MessageHistory, 0, sizeof MessageHistory);
  TempMovieRecord = TempMovieRecordData{};
}

void YesLoadListSlot() {
  const int32_t row = ConfirmBox.Value;
  // The value is a row of the menu table, which holds the slot number; a row outside the table
  // becomes -1 and is left to CheckSlotFile.
  const int32_t slot = row >= 0 && row < kMenuButtonCount ? MenuButtonTable[row].Value : -1;
  if (!CheckSlotFile(slot)) {
    AnswerNo();
    return;
  }
  SceneLockGuard lock;
  // The old mode and highlight come back for a moment so that the composed frame, copied to the
  // background, shows the list without the box; then GameMode moves on to kModeSystemRun.
  GameMode = ConfirmBoxReturnMode;
  RenderEnabled = 1;
  Rec(kRecHoverHighlight) = ConfirmBox.SavedHighlight;
  ComposeFrameOfMode(GameMode);
  if (FrameBuffer && BackGroundBuffer) std::memcpy(BackGroundBuffer, FrameBuffer, ScreenBytes());
  ConfirmBox.SavedHighlight = TransitionRecord{};
  LoadTargetSlot = slot;
  Rec(kRecScreenObjects).State = 0;
  Rec(kRecQuickSaveNotice).State = 0;
  GameMode = kModeSystemRun;
  CurrentTransition = kRecScreenFade;
  ClickWaitCount = 0;
  ClearFrameBuffers(0);
  StartScreenFade(0x40000000, 4500, false);
  Close();
  std::memset(MessageHistory, 0, sizeof MessageHistory);
}

void YesLoadSlot() {
  const int32_t row = ConfirmBox.Value;
  {
    SceneLockGuard lock;
    StopAnyMovie();
    MovieBackgroundRecord.Sequence = 0;
  }
  // The lock is let go for the wait and the sound stops, so that drawing under it can go on, and
  // is taken again for the load.
  SleepMs(100);
  StopSounds(1);
  StopSounds(110);
  StopBackgroundSlots();
  SceneLockGuard lock;
  HistoryCursor = 0;
  Rec(kRecQuickSaveNotice).State = 0;
  Rec(kRecHoverHighlight) = ConfirmBox.SavedHighlight;
  LoadFromSlotFromMenu(row);
  ConfirmBox.SavedHighlight = TransitionRecord{};
  Close();
  Rec(kRecHoverHighlight).State = 0;
  for (int k = 0; k < 6; ++k) Rec(kRecCharacterLayer0 + k).State = 0;
  MovieState = 0;
}

void YesQuickLoad() {
  // Checked before anything is stopped, so that a refused file leads back to the old mode with
  // nothing torn down.
  if (!CheckQuickSaveFile()) {
    AnswerNo();
    return;
  }
  StopSounds(1);
  PauseResumeBgse(false);
  {
    SceneLockGuard lock;
    StopAnyMovie();
    StopSounds(125);
    PauseResumeBgcv(false);
    StopSoundLineBuffers();
    HistoryCursor = 0;
    for (int k : {kRecScreenObjects, kRecHoverHighlight, kRecQuickSaveNotice}) Rec(k).State = 0;
    const int32_t mode = ConfirmBoxReturnMode;
    GameMode = kModeSystemRun;
    CurrentTransition = kRecQuickSaveMessage;
    ClickWaitCount = 0;
    ClearFrameBuffers(0);
    // Outside story and story-choice modes the background becomes the screen as it was before the
    // box was pasted on.
    if (mode != kModeStory && !IsStoryChoiceMode(mode) && BackGroundBuffer && ConfirmBoxPlainCopy)
      std::memcpy(BackGroundBuffer, ConfirmBoxPlainCopy, ScreenBytes());
    Rec(kRecQuickSaveMessage).State = 0x40000000;
    TransitionRecord& fade = Rec(kRecScreenFade);
    fade.Level = 0;
    fade.Rate = 5000;
    TransitionStartTime = NowMs();
  }
  NotifyModeChange(GetMainWindow(), 0);
  StopSoundLines();
  StopBackgroundSlots();
  ScriptRuns = 0;
  SlideshowRunning = 0;
  Rec(kRecObjectAnime).State = 0;
  std::memset(MenuAnimeTable, 0, sizeof(PartRecord) * kMenuAnimeCount);
  Close();
  MovieState = 0;
}

void AnswerYes() {
  const int kind = ConfirmBoxKind;
  if (kind != kConfirmQuit) PlaySoundByCode(kSoundChoose, 9);
  ConfirmBox.HoveredButton = -1;
  switch (kind) {
    case kConfirmTitle: YesTitle(); break;
    case kConfirmQuit:
      if (MovieState == kStateOneShotMovie) {
        CloseJpegMovie();
        MovieState = 0;
      }
      RequestQuit();
      SleepMs(100);
      break;
    case kConfirmLoadListSlot: YesLoadListSlot(); break;
    case kConfirmTitleAtOnce:
    case kConfirmTitleSpecial: YesTitleAtOnce(); break;
    case kConfirmDiscFolder:
      // Once the folder is open the box closes as for No; if opening fails it stays up.
      if (OpenDiscFolder(ConfirmBox.ExploreFolder)) AnswerNo();
      break;
    case kConfirmSaveSlot: {
      SceneLockGuard lock;
      SaveToSlotFromMenu(ConfirmBox.Value);
      Close();
      Rec(kRecHoverHighlight).State = 0;
      break;
    }
    case kConfirmLoadSlot: YesLoadSlot(); break;
    case kConfirmQuickLoad: YesQuickLoad(); break;
    default: AnswerNo(); break;
  }
}
}  // namespace

void ComposeFrameOfMode(int32_t mode) {
  NoteSceneChange();
  if (const Composer compose = ModeRowOf(mode).Compose) compose();
}

bool OpenConfirmBox(int kind, int value) {
  const int32_t mode = GameMode;
  // True is returned here too, so the result does not tell whether a box was opened.
  if (mode == kModeMovie || mode == kModeConfirm) return true;
  SceneLockGuard lock;
  if (!g_sheet_loaded && ConfirmSheetBuffer && FileExists("Data00.odn")) {
    LoadRgbImage(ConfirmSheetBuffer, 0, kConfirmSheetPicture);
    g_sheet_loaded = 1;
  }
  // Saved before its level is zeroed for the composed frame; AnswerNo puts it back.
  ConfirmBox.SavedHighlight = Rec(kRecHoverHighlight);
  Rec(kRecHoverHighlight).Level = 0;
  ConfirmBox.MoviePaused = 0;
  if (mode == kModeMoviePreview && MovieState != 0) {
    if (Direct3DPresent) StopFileMovie();
    else ReleaseWindowMovie();
    ConfirmBox.MoviePaused = 1;
    MovieState = 0;
  }
  if (kind == kConfirmDiscFolder) Rec(kRecHoverHighlight).State = 0;
  if (kind == kConfirmTitleAtOnce && ConfirmBox.SpecialMenubar) kind = kConfirmTitleSpecial;
  OnMouseMove();
  // The frame is composed for the old mode, while GameMode has not changed yet, because that is
  // the picture the box freezes.
  ComposeFrameOfMode(mode);
  if (ConfirmBoxPicture && FrameBuffer) {
    std::memcpy(ConfirmBoxPicture, FrameBuffer, ScreenBytes());
    // The plain copy is taken before the panel goes on; YesQuickLoad uses it as a background
    // without the box.
    std::memcpy(ConfirmBoxPlainCopy, ConfirmBoxPicture, ScreenBytes());
    const BoxLayout& l = Layout();
    if (l.PanelSheetRows > 0) {
      PastePiece(ConfirmBoxPicture, 0, 0, ScreenWidth, l.PanelSheetRows, 0, l.PanelScreenTop);
      // The last digit of the kind picks the question's row: kind 24 takes row 4, at sheet y 88 +
      // 4 * 32 = 216 when the screen is 800 wide.
      const int row = kind % 10;
      PastePiece(ConfirmBoxPicture, 0, l.QuestionSheetY + l.QuestionPitch * row, l.QuestionWidth, kQuestionHeight,
                 l.QuestionX, l.QuestionY);
    }
  }
  ConfirmBoxKind = kind;
  ConfirmBox.Value = value;
  ConfirmBoxReturnMode = mode;
  ConfirmBox.HoveredButton = -1;
  GameMode = kModeConfirm;
  Rec(kRecHoverHighlight).Level = 0;
  Rec(kRecHoverHighlight).State = 0;
  PlaySoundByCode(kSoundSystem2, 4);
  // Run again now that the mode is kModeConfirm, so a pointer already resting on a button counts
  // without being moved.
  OnMouseMove();
  return true;
}

void DrawConfirmBox() {
  if (!ConfirmBoxPicture || !FrameBuffer) return;
  // The whole frozen picture is copied first, which also wipes the highlight of the frame before.
  std::memcpy(FrameBuffer, ConfirmBoxPicture, ScreenBytes());
  const TransitionRecord& h = Rec(kRecHoverHighlight);
  if (h.State != 0) PastePiece(FrameBuffer, h.SourceX, h.SourceY, h.Width, h.Height, h.X, h.Y);
}

void CreateConfirmBoxBuffers() {
  // Frees the old pair first, so calling this twice leaks nothing.
  FreeConfirmBoxBuffers();
  ConfirmBoxPicture = static_cast<uint8_t*>(std::calloc(1, ScreenBufferSize()));
  ConfirmBoxPlainCopy = static_cast<uint8_t*>(std::calloc(1, ScreenBufferSize()));
  g_sheet_loaded = 0;
}

void FreeConfirmBoxBuffers() {
  std::free(ConfirmBoxPicture);
  std::free(ConfirmBoxPlainCopy);
  ConfirmBoxPicture = nullptr;
  ConfirmBoxPlainCopy = nullptr;
  g_sheet_loaded = 0;
}

void HoverConfirmBox(int x, int y) {
  int hit = -1;
  if (HitButton(0, x, y)) hit = 0;
  else if (HitButton(1, x, y)) hit = 1;
  SceneLockGuard lock;
  if (hit < 0) {
    Rec(kRecHoverHighlight).State = 0;
    ConfirmBox.HoveredButton = -1;
    return;
  }
  LightButton(hit);
  // The sound plays only when the pointer comes onto a different button; leaving both sets -1, so
  // coming back sounds again.
  if (ConfirmBox.HoveredButton != hit) PlaySoundByCode(kSoundHover, 7);
  ConfirmBox.HoveredButton = hit;
}

void ClickConfirmBox(int x, int y) {
  if (GameMode != kModeConfirm) return;
  if (HitButton(0, x, y)) AnswerYes();
  else if (HitButton(1, x, y)) AnswerNo();
}

void CancelConfirmBox() {
  if (GameMode != kModeConfirm) return;
  AnswerNo();
  OnMouseMove();
}

void MoveCursorToConfirmButton(int button) {
  const PresentGeometry g = ReadPresentGeometry();
  float px, py;
  if (ScreenWidth == 800) {
    // Points inside the buttons of Layout(): at 800, x 295 lies between 232 and 360 and y 320
    // between 305 and 329.
    px = button == 0 ? 295.0f : 503.0f;
    py = 320.0f;
  } else {
    px = button == 0 ? 310.0f : 577.0f;
    py = 395.0f;
  }
  const float s = PointerScale();
  // Frame coordinates become window coordinates by scaling and then adding the offset: 295 at
  // scale 2 with offset 10 gives 600.
  WarpPointer(int(g.offset_x + px * s), int(g.offset_y + py * s));
}

void SetMenubarFlag(int value) { ConfirmBox.SpecialMenubar = uint8_t(value != 0); }

void RememberExploreFolder(const char* folder) {
  // Null is stored as an empty string, and a path too long for the field is cut to fit with its
  // closing zero.
  std::snprintf(ConfirmBox.ExploreFolder, sizeof ConfirmBox.ExploreFolder, "%s", folder ? folder : "");
}

void CopyString256(char* destination, const char* source) {
  // The destination must have room for 256 bytes; longer text is cut to 255 characters and a zero.
  std::snprintf(destination, 256, "%s", source ? source : "");
}
