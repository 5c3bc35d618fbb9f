#include "core/window_proc.h"

#include "core/game_state.h"

void MainWindowProc(const PlatformEvent& ev) {
  switch (ev.type) {
    case EventType::Close:
      RequestQuit();
      break;
    default:
      break;
  }
}

// Display modes come with the full presenter.
void EnterFullScreen() {}
void PrepareFullScreen() {}
void CheckDesktopAspect() {}
// Other windows' placements have no counterpart under X11 or Wayland window managers.
void SaveOtherWindowPlacements() {}
void RestoreOtherWindowPlacements() {}
