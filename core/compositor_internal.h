// Pieces of the scene compositor shared by its files.
#pragma once
#include <cstdint>

#include "core/compositor_blit.h"

// The frame and the screen-size pictures.
BlitPlane FramePlane();
BlitPlane ScreenPlane(uint8_t* pixels);

// The window's levels, computed from record 5 and the window alpha.
struct WindowLevels {
  int band;
  int piece;
};
WindowLevels ComputeWindowLevels();

// The piece of the picture-font sheet that a "&", "@", "-", "+" or "*" cell shows: its
// width, its row offset from the sheet's text row and its glyph's column; false for any
// other cell.
struct PictureFontPiece {
  int width, row, column;
};
inline bool FindPictureFontPiece(uint8_t c, uint8_t d, PictureFontPiece* piece) {
  switch (c) {
    case '&': piece->width = 24, piece->row = 0; break;
    case '@': piece->width = 24, piece->row = 24; break;
    case '-': piece->width = 48, piece->row = 24; break;
    case '+': piece->width = 72, piece->row = 24; break;
    case '*': piece->width = 96, piece->row = 24; break;
    default: return false;
  }
  piece->column = 24 * (d < 'a' ? d - 48 : d - 87);
  return true;
}

// A picture-font cell of a menu or button text at (x, y): 24 rows from one row below the
// window text's sheet rows, at 255; false (nothing drawn) for a cell of no piece.
bool DrawMenuPictureFontCell(int64_t x, int64_t y, uint8_t c, uint8_t d);

// The message on view (the history cursor's record, kept inside the history).
int ViewedMessageIndex();

// Step 13: the message text. Step 20: the telop text.
void DrawMessageText();
void DrawTelopText();
// Step 14 in the message modes: the page-wait icon. Step 15: the history icon.
void DrawPageWaitIcon();
void DrawHistoryIcon();
