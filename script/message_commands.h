// Message, window and name commands.
#pragma once
#include <cstdint>
#include "state/message.h"

// The texts of SetMessage's message box for a page without cells.
inline constexpr const char* kEmptyMessageText = "SetMessage命令の文字列がありません。";
inline constexpr const char* kEmptyMessageCaption = "文字数エラー";

// Builds MessageCellText from a stored page text (27 cells of two bytes a line).
void BuildMessageCellText(const char* text);
// The whole history moves up for the restore: record k+1 := record k for k = 63 down to 0.
void ShiftMessageHistoryForRestore();

// After a load, with the cursor on the saved statement: the page and its name plate
// rebuilt from the script text, then the replay voice.
void RestoreMessageWindow();
void RestoreVoiceArgs();
// The bar's pieces as SetWindow places them: the quick-save buttons of types 10 and 20,
// the icon of types 4 and 8, and the chart button of type 20 (extra: its Id).
void PlaceQuickSaveMessage();
void PlaceWindowIcon(int32_t x, int32_t y);
void PlaceExtraPart(int32_t extra);
// The name plate's place and size by screen width, and a name's cell in the name sheet
// (5 plates a row; false when it lies outside the sheet).
struct PlateGeometry {
  int32_t x, y, w, h;
};
PlateGeometry NamePlateGeometry();
bool NameSheetCell(int32_t name, const PlateGeometry& g, int32_t* sx, int32_t* sy);
