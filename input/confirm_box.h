// The confirmation box.
#pragma once

void DrawConfirmBox();
void OpenConfirmBox(int kind, int argument);
void CreateConfirmBoxBuffers();
void FreeConfirmBoxBuffers();
