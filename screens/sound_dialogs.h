// The sound-settings dialog and the debug window.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/window.h"
#include "state/caption_bar.h"

// Opens dialog 106 (two voice rows) or 109 (three) over the current mode, modal: the
// logic turns only pace and present while it is up, and the window's pointer and key
// events go to it alone.
void RunSoundSettingsDialog(int dialog);
bool IsSoundDialogOpen();

// What a dialog handler is told.
enum class SoundDialogMessage { Init, Toggle, Slide, Ok, Cancel };
// Rows: 0 music, 1 effects, 2 + k voice slot k.
constexpr int kSoundRowMusic = 0;
constexpr int kSoundRowEffects = 1;
constexpr int kSoundRowVoice = 2;
constexpr int kSoundLevelMax = 20;
void SoundDlgProcTwoVoices(SoundDialogMessage message, int row, int level);
void SoundDlgProcThreeVoices(SoundDialogMessage message, int row, int level);
// The rows of the open dialog.
int SoundDialogRows();
// The text of a row's check box.
void SoundDialogCheckText(int row, char out[256]);

// A window event while the dialog is up (pointer in client pixels).
void SoundDialogEvent(const PlatformEvent& ev);
// Render thread, under the scene lock: the dialog over the composed frame.
void DrawSoundDialog();

// Where the controls are (logical pixels), for the pointer and the tests.
struct SoundDialogRect {
  int x, y, w, h;
};
SoundDialogRect SoundDialogCheckRect(int row);
SoundDialogRect SoundDialogSliderRect(int row);
SoundDialogRect SoundDialogOkRect();
SoundDialogRect SoundDialogCancelRect();
// The x at the centre of a slider stop.
int SoundDialogSliderX(int row, int level);

// Formats into a 256-byte buffer, cut to fit.
int FormatString256(char* buffer, const char* format, ...);

void RefreshFileListWindow();
