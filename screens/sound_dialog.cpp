// The sound-settings dialog: a panel drawn over the current mode's frame with a check
// box and a 0-20 slider a sound, OK and Cancel. It works on a copy of SoundSettings and
// applies music, effect and voice levels at once while it is up.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "core/ui_text.h"
#include "input/pointer_input.h"
#include "media/file_movie.h"
#include "media/sound_device.h"
#include "platform/text.h"
#include "screens/sound_dialogs.h"
#include "state/display.h"
#include "state/message.h"
#include "state/modes.h"
#include "state/screen_buffers.h"
#include "state/settings.h"
#include "state/system_info.h"

namespace {
constexpr char kDialogCaption[] = "サウンド設定";
constexpr int kPanelWidth = 400;
constexpr int kCaptionRows = 24;
constexpr int kRowHeight = 36;
constexpr int kButtonArea = 52;
// The track must divide evenly into stops: 200 / 20 gives 10 pixels each, and both LevelAt and
// SoundDialogSliderX count on that step.
constexpr int kSliderLeft = 180, kSliderWidth = 200;
// These lie above the row codes of ControlAt, which reach 9 with five rows, so a button cannot be
// mistaken for a row control.
constexpr int kControlOk = 100, kControlCancel = 101;

constexpr uint8_t kPanelEdge[3] = {0x40, 0x40, 0x40};
constexpr uint8_t kHover[3] = {0xf0, 0xe0, 0xc0};

// Levels are clamped where they are used, not when the record is copied, so an out-of-range stored
// level stays in the copy until its slider is moved.
int Clamp(int32_t level) { return std::clamp<int32_t>(level, 0, kSoundLevelMax); }

// Five rows give 24 + 8 + 5 * 36 + 52 = 264 pixels and four give 228, so the centred position
// depends on which dialog is set.
int PanelHeight() { return kCaptionRows + 8 + SoundDialogRows() * kRowHeight + kButtonArea; }
int PanelX() { return (ScreenWidth - kPanelWidth) / 2; }
int PanelY() { return (ScreenHeight - PanelHeight()) / 2; }
int RowTop(int row) { return PanelY() + kCaptionRows + 8 + row * kRowHeight; }

bool Inside(const SoundDialogRect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// Returns a reference into the record, so Toggle can flip the switch through it. The row must
// already be in range, because the voice array is indexed directly.
uint8_t& SwitchOf(SoundSettingsRecord& s, int row) {
  if (row == kSoundRowMusic) return s.MusicOn;
  if (row == kSoundRowEffects) return s.EffectsOn;
  return s.VoiceOn[row - kSoundRowVoice];
}
int32_t& LevelOf(SoundSettingsRecord& s, int row) {
  if (row == kSoundRowMusic) return s.MusicLevel;
  if (row == kSoundRowEffects) return s.EffectLevel;
  return s.VoiceLevel[row - kSoundRowVoice];
}

// The voice slot of the current message's voice.
bool CurrentVoiceSlotIs(int slot) { return MessageHistory[0].VoiceChannel == slot; }

// Switched-off music is muted through the buffer volume and its stored level is left alone.
void ApplyMusic(const SoundSettingsRecord& s, bool preview_mixer) {
  if (s.MusicOn) ApplySoundLevel(0, Clamp(s.MusicLevel));
  else SetBgmBufferVolume(kVolumeOff);
  if (preview_mixer && GameMode == kModeMoviePreview) SetWindowMovieVolume(Clamp(s.MusicLevel));
}

// Closed stays set after the dialog has gone and is cleared by the next Init.
void Close() {
  SoundDialogState.Open = 0;
  SoundDialogState.Closed = 1;
  SoundDialogState.Dragging = -1;
  // Keys held to close the dialog do not act in the game until released.
  KeyUpLatch = 0;
}

// The handler both dialogs share; `two` is dialog 106.
void SoundDialogProc(bool two, SoundDialogMessage message, int row, int level) {
  SoundSettingsRecord& copy = SoundDialogCopy;
  // Dialog 106 has voice slots 0 and 1, dialog 109 slots 0 to 2. The counts must match
  // SoundDialogRows, which places and draws the rows.
  const int rows = two ? 4 : 5;
  if ((message == SoundDialogMessage::Toggle || message == SoundDialogMessage::Slide) && (row < 0 || row >= rows))
    return;
  switch (message) {
    case SoundDialogMessage::Init:
      // Edits go to this copy, so SoundSettings stays untouched as the state Cancel restores from,
      // and Ok replaces it in one assignment.
      copy = SoundSettings;
      SoundDialogState.Closed = 0;
      SoundDialogState.Dragging = -1;
      SoundDialogState.Hovered = -1;
      break;
    case SoundDialogMessage::Toggle: {
      uint8_t& on = SwitchOf(copy, row);
      on = on ? 0 : 1;
      // The music switch is heard at once; the effect and voice switches change nothing but the
      // copy until Ok.
      if (row == kSoundRowMusic) {
        if (on) ApplySoundLevel(0, Clamp(copy.MusicLevel));
        else SetBgmBufferVolume(kVolumeOff);
      }
      break;
    }
    case SoundDialogMessage::Slide: {
      level = Clamp(level);
      LevelOf(copy, row) = level;
      // The level is stored even while the sound is off, so switching music back on picks up the
      // slider's latest position.
      if (!SwitchOf(copy, row)) break;
      if (row == kSoundRowMusic) {
        if (!two) {
          ApplySoundLevel(0, level);
        } else if (SoundSettings.BgmFadeState == 0) {
          ApplySoundLevel(0, level);
          if (GameMode == kModeMoviePreview) SetWindowMovieVolume(level);
        }
      } else if (row == kSoundRowEffects) {
        ApplySoundLevel(1, level);
      } else if (CurrentVoiceSlotIs(row - kSoundRowVoice)) {
        // A voice level is heard at once just for the slot of the current message; a slider for
        // another slot changes the copy alone.
        ApplySoundLevel(2, level);
      }
      break;
    }
    case SoundDialogMessage::Ok:
      SoundSettings = copy;
      Close();
      break;
    case SoundDialogMessage::Cancel: {
      // Every level the dialog applied goes back to the unchanged settings.
      ApplyMusic(SoundSettings, two);
      if (SoundSettings.EffectsOn) ApplySoundLevel(1, Clamp(SoundSettings.EffectLevel));
      for (int k = 0; k < rows - kSoundRowVoice; ++k)
        if (SoundSettings.VoiceOn[k] && CurrentVoiceSlotIs(k)) ApplySoundLevel(2, Clamp(SoundSettings.VoiceLevel[k]));
      Close();
      break;
    }
  }
}

void Dispatch(SoundDialogMessage message, int row, int level) {
  if (SoundDialogState.Dialog == 106) SoundDlgProcTwoVoices(message, row, level);
  else SoundDlgProcThreeVoices(message, row, level);
}

// The control under a logical point: row * 2 check box, row * 2 + 1 slider, OK, Cancel; -1.
int ControlAt(int x, int y) {
  // Row 3 gives 6 for its check box and 7 for its slider; callers get the row back with control /
  // 2 and the kind from the remainder.
  for (int row = 0; row < SoundDialogRows(); ++row) {
    if (Inside(SoundDialogCheckRect(row), x, y)) return row * 2;
    if (Inside(SoundDialogSliderRect(row), x, y)) return row * 2 + 1;
  }
  if (Inside(SoundDialogOkRect(), x, y)) return kControlOk;
  if (Inside(SoundDialogCancelRect(), x, y)) return kControlCancel;
  return -1;
}

int LevelAt(int row, int x) {
  const SoundDialogRect r = SoundDialogSliderRect(row);
  const int stop = kSliderWidth / kSoundLevelMax;
  // The inverse of SoundDialogSliderX, rounded to the nearest stop: 37 pixels into the rectangle
  // gives (37 - 4 + 5) / 10 = 3. The clamp lets a drag run past either end of the track and rest
  // at 0 or 20.
  return Clamp((x - r.x - 4 + stop / 2) / stop);
}

void LogicalPoint(const PlatformEvent& ev, int* x, int* y) {
  *x = ev.x;
  *y = ev.y;
  // The adjustment works on client pixels, so it comes before the division: at scale 1.5 an
  // adjusted x of 300 becomes logical 200. A scale of zero or less leaves the point undivided.
  AdjustPointerPoint(x, y);
  const float s = PointerScale();
  if (s > 0.0f) {
    *x = int(float(*x) / s);
    *y = int(float(*y) / s);
  }
}

// The caption literal is UTF-8, so it is converted to code page 932 before it is drawn.
std::string CaptionSjis() {
  std::string out;
  Utf8ToCp932(kDialogCaption, &out);
  return out;
}

void DrawButton(const UiCanvas& c, const SoundDialogRect& r, const char* label, bool hovered) {
  // Three nested fills make the raised edge: shade stays visible along the right and bottom, white
  // along the top and left.
  FillUiRect(c, r.x, r.y, r.w, r.h, kUiShade);
  FillUiRect(c, r.x, r.y, r.w - 1, r.h - 1, kUiWhite);
  FillUiRect(c, r.x + 1, r.y + 1, r.w - 2, r.h - 2, hovered ? kHover : kUiFace);
  DrawUiText(c, label, r.x + (r.w - MeasureUiText(label)) / 2, r.y + r.h / 2 + 5, kUiBlack);
}
}  // namespace

void SoundDlgProcTwoVoices(SoundDialogMessage message, int row, int level) { SoundDialogProc(true, message, row, level); }
void SoundDlgProcThreeVoices(SoundDialogMessage message, int row, int level) {
  SoundDialogProc(false, message, row, level);
}

void RunSoundSettingsDialog(int dialog) {
  // Held until Open is set, so a draw under the same lock does not meet a half-prepared dialog.
  SceneLockGuard lock;
  // Set before Init, because Dispatch chooses the handler by it. A number other than 106 opens
  // dialog 109.
  SoundDialogState.Dialog = dialog == 106 ? 106 : 109;
  Dispatch(SoundDialogMessage::Init, 0, 0);
  SoundDialogState.Open = 1;
}

bool IsSoundDialogOpen() { return SoundDialogState.Open != 0; }

int SoundDialogRows() { return SoundDialogState.Dialog == 106 ? 4 : 5; }

void SoundDialogCheckText(int row, char out[256]) {
  const SoundSettingsRecord& copy = SoundDialogCopy;
  if (row == kSoundRowMusic) {
    FormatString256(out, copy.MusicOn ? "BGM ON" : "BGM OFF");
  } else if (row == kSoundRowEffects) {
    FormatString256(out, copy.EffectsOn ? "SE ON" : "SE OFF");
  } else {
    const int k = row - kSoundRowVoice;
    // One zeroed byte longer than the table entry, so a name that fills its whole field still ends
    // in a zero.
    char name[sizeof VoiceChannelNames[0] + 1] = {};
    std::memcpy(name, VoiceChannelNames[std::clamp(k, 0, 2)], sizeof VoiceChannelNames[0]);
    // Dialog 106 shows the two names alone.
    if (SoundDialogState.Dialog == 106) FormatString256(out, "%s", name);
    else FormatString256(out, copy.VoiceOn[k] ? "%s ON" : "%s OFF", name);
  }
}

SoundDialogRect SoundDialogCheckRect(int row) { return {PanelX() + 12, RowTop(row) + 4, kSliderLeft - 24, 28}; }
SoundDialogRect SoundDialogSliderRect(int row) { return {PanelX() + kSliderLeft - 4, RowTop(row) + 4, kSliderWidth + 8, 28}; }
SoundDialogRect SoundDialogOkRect() {
  // Ends 10 pixels left of the panel's centre, and Cancel starts 10 pixels right of it, which
  // leaves a 20-pixel gap.
  return {PanelX() + kPanelWidth / 2 - 110, PanelY() + PanelHeight() - 40, 100, 26};
}
SoundDialogRect SoundDialogCancelRect() {
  return {PanelX() + kPanelWidth / 2 + 10, PanelY() + PanelHeight() - 40, 100, 26};
}
int SoundDialogSliderX(int row, int level) {
  // Level 0 lies 4 pixels inside the rectangle and level 20 at 204 of its 208, so the margin lets
  // the end stops be grabbed from both sides.
  return SoundDialogSliderRect(row).x + 4 + Clamp(level) * (kSliderWidth / kSoundLevelMax);
}

void SoundDialogEvent(const PlatformEvent& ev) {
  if (!SoundDialogState.Open) return;
  int x = 0, y = 0;
  switch (ev.type) {
    case EventType::LeftDown: {
      LogicalPoint(ev, &x, &y);
      const int control = ControlAt(x, y);
      if (control == kControlOk) Dispatch(SoundDialogMessage::Ok, 0, 0);
      else if (control == kControlCancel) Dispatch(SoundDialogMessage::Cancel, 0, 0);
      else if (control >= 0 && control % 2 == 0) Dispatch(SoundDialogMessage::Toggle, control / 2, 0);
      else if (control >= 0) {
        // A press on the track both starts a drag and moves the slider to the pointer at once.
        SoundDialogState.Dragging = control / 2;
        Dispatch(SoundDialogMessage::Slide, control / 2, LevelAt(control / 2, x));
      }
      break;
    }
    case EventType::MouseMove:
      LogicalPoint(ev, &x, &y);
      SoundDialogState.Hovered = ControlAt(x, y);
      // The button state is tested as well, so a drag whose release did not arrive here does not
      // go on following the pointer.
      if (SoundDialogState.Dragging >= 0 && IsLeftButtonDown()) {
        // The row is the one that was pressed, even when the pointer has strayed over another.
        const int row = SoundDialogState.Dragging;
        const int level = LevelAt(row, x);
        // Moves within one stop send nothing, which avoids setting the same volume again for each
        // pixel.
        if (level != Clamp(LevelOf(SoundDialogCopy, row))) Dispatch(SoundDialogMessage::Slide, row, level);
      }
      break;
    case EventType::LeftUp:
      SoundDialogState.Dragging = -1;
      break;
    case EventType::KeyDown:
      if (ev.key == Key::Enter) Dispatch(SoundDialogMessage::Ok, 0, 0);
      else if (ev.key == Key::Escape) Dispatch(SoundDialogMessage::Cancel, 0, 0);
      break;
    default:
      break;
  }
}

void DrawSoundDialog() {
  if (!SoundDialogState.Open || !FrameBuffer) return;
  const UiCanvas c{FrameBuffer, ScreenWidth, ScreenHeight, 3, true};
  const int px = PanelX(), py = PanelY(), ph = PanelHeight();
  // One pixel larger on each side than the panel fill that follows, which leaves a thin border.
  FillUiRect(c, px - 1, py - 1, kPanelWidth + 2, ph + 2, kPanelEdge);
  FillUiRect(c, px, py, kPanelWidth, ph, kUiFace);
  FillUiRect(c, px, py, kPanelWidth, kCaptionRows, kUiCaption);
  DrawUiText(c, CaptionSjis().c_str(), px + 8, py + 17, kUiWhite);
  for (int row = 0; row < SoundDialogRows(); ++row) {
    const SoundDialogRect box = SoundDialogCheckRect(row);
    const int by = box.y + 6;
    FillUiRect(c, box.x, by, 16, 16, kUiShade);
    FillUiRect(c, box.x + 1, by + 1, 14, 14, kUiWhite);
    if (SwitchOf(SoundDialogCopy, row)) {
      // The tick is made of 2 x 2 dots: four going down to the right, then six going up from
      // there.
      for (int i = 0; i < 4; ++i) FillUiRect(c, box.x + 3 + i, by + 7 + i, 2, 2, kUiBlack);
      for (int i = 0; i < 6; ++i) FillUiRect(c, box.x + 7 + i, by + 10 - i, 2, 2, kUiBlack);
    }
    char text[256];
    SoundDialogCheckText(row, text);
    DrawUiText(c, text, box.x + 22, by + 13, kUiBlack);
    const SoundDialogRect track = SoundDialogSliderRect(row);
    const int ty = track.y + track.h / 2;
    FillUiRect(c, track.x + 4, ty - 2, kSliderWidth, 4, kUiShade);
    FillUiRect(c, track.x + 4, ty - 1, kSliderWidth, 2, kUiWhite);
    for (int stop = 0; stop <= kSoundLevelMax; ++stop) FillUiRect(c, SoundDialogSliderX(row, stop), ty + 8, 1, 3, kUiBlack);
    const int tx = SoundDialogSliderX(row, LevelOf(SoundDialogCopy, row));
    FillUiRect(c, tx - 4, ty - 9, 9, 17, kUiShade);
    FillUiRect(c, tx - 4, ty - 9, 8, 16, kUiWhite);
    FillUiRect(c, tx - 3, ty - 8, 7, 15, SoundDialogState.Hovered == row * 2 + 1 ? kHover : kUiFace);
  }
  DrawButton(c, SoundDialogOkRect(), "OK", SoundDialogState.Hovered == kControlOk);
  DrawButton(c, SoundDialogCancelRect(), "Cancel", SoundDialogState.Hovered == kControlCancel);
}

int FormatString256(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // vsnprintf returns the length the uncut text would have: for 300 characters it returns 300, the
  // buffer holds 255 and a terminator, and the clamp reports 255. A negative error result becomes
  // 0.
  const int n = std::vsnprintf(buffer, 256, format, args);
  va_end(args);
  return std::clamp(n, 0, 255);
}

// The debug window is never made: nothing is written.
void RefreshFileListWindow() {}
