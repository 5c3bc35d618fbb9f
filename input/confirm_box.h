// The confirmation box.
#pragma once
#include <cstdint>
#include "state/input_state.h"

void DrawConfirmBox();
void OpenConfirmBox(int kind, int argument);
void CreateConfirmBoxBuffers();
void FreeConfirmBoxBuffers();
// The mode-70 pointer handlers.
void HoverConfirmBox(int x, int y);
void ClickConfirmBox(int x, int y);
void CancelConfirmBox();
// Left and Right in mode 70: the pointer onto Yes (0) or No (1).
void MoveCursorToConfirmButton(int button);
// The menu bar's kind for the return-to-title question (1 special, 0 plain).
void SetMenubarFlag(int flag);
