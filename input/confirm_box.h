// The confirmation box.
#pragma once
#include <cstdint>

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

// The pending question (0 = none).
inline int32_t ConfirmBoxKind = 0;
// The mode the box returns to; the flow chart's bar button also keeps its return mode here.
inline int32_t ConfirmBoxReturnMode = 0;
