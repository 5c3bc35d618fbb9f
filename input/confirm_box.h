// The confirmation box: the in-picture Yes/No question before an action that throws the
// current play away.
#pragma once
#include <cstdint>
#include "state/input_state.h"

// Kinds of question (the sheet's question row is kind mod 10).
constexpr int kConfirmTitle = 1;
constexpr int kConfirmQuit = 2;
constexpr int kConfirmLoadListSlot = 4;
constexpr int kConfirmTitleAtOnce = 5;
constexpr int kConfirmDiscFolder = 6;
constexpr int kConfirmTitleSpecial = 7;
constexpr int kConfirmSaveSlot = 13;
constexpr int kConfirmLoadSlot = 14;
constexpr int kConfirmQuickLoad = 24;
// The box's picture sheet: Data00.odn picture 29.
constexpr int kConfirmSheetPicture = 29;

// Always true; nothing happens in the full-screen movie or while the box is up.
bool OpenConfirmBox(int kind, int value);
// The mode-70 composer.
void DrawConfirmBox();
void CreateConfirmBoxBuffers();
void FreeConfirmBoxBuffers();
// The mode-70 pointer handlers.
void HoverConfirmBox(int x, int y);
void ClickConfirmBox(int x, int y);
void CancelConfirmBox();
// Left and Right in mode 70: the pointer onto Yes (0) or No (1).
void MoveCursorToConfirmButton(int button);
// The special menu-bar flag (SetMenubar with the special bar's name).
void SetMenubarFlag(int value);
// The folder of the disc-folder retry (at most 259 bytes kept).
void RememberExploreFolder(const char* folder);
// Bounded copy into a 256-byte name buffer; always terminated.
void CopyString256(char* destination, const char* source);
// Composes the screen of a mode into FrameBuffer with its row's composer.
void ComposeFrameOfMode(int32_t mode);
