// Stand-ins for input pieces that are not built yet.
#include "input/confirm_box.h"
#include "input/pointer_input.h"

void OnLeftClick(int, int) {}
void NotifyModeChange(void*, int) {}
void DrawConfirmBox() {}
void OpenConfirmBox(int, int) {}
void CreateConfirmBoxBuffers() {}
void FreeConfirmBoxBuffers() {}
