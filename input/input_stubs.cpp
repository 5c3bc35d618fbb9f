// Stand-ins for input pieces that are not built yet.
#include "core/game_state.h"
#include "input/confirm_box.h"

void DrawConfirmBox() {}
// Stand-in: the question is only noted; the quit box (kind 2) answers Yes at once.
void OpenConfirmBox(int kind, int) {
  ConfirmBoxKind = kind;
  if (kind == 2) RequestQuit();
}
void CreateConfirmBoxBuffers() {}
void FreeConfirmBoxBuffers() {}
void HoverConfirmBox(int, int) {}
void ClickConfirmBox(int, int) {}
void CancelConfirmBox() {}
void MoveCursorToConfirmButton(int) {}
void SetMenubarFlag(int) {}
