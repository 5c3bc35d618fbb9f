// Clicks in the waits that clicks end. Only the reveal stopped at a wait point (mode 8)
// is built; the other waits are stand-ins until the choice and menu input lands.
#include "core/game_state.h"
#include "input/mode_input.h"
#include "scene/transition.h"

namespace {
void ClickOtherWait(int, int) {}
}  // namespace

void ClickWaitMode(int x, int y) {
  if (GameMode != kModeSystemRun) return ClickOtherWait(x, y);
  // Mode 8: the click counts the wait down; at 0 the reveal goes on.
  if (ClickWaitCount > 0) --ClickWaitCount;
  if (ClickWaitCount > 0) return;
  Rec(kRecHoverHighlight).State = 0;
  Rec(kRecText).State = 0x40;
  CurrentTransition = kRecText;
  GameMode = PreviousGameMode;
}
