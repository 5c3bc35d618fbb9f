// Stand-ins for script-engine pieces that are not built yet.
#include "core/game_state.h"
#include "scene/transition.h"
#include "script/executor.h"
#include "script/skip_executor.h"

// Stand-in until the fast-forward executor exists: the normal executor with each wait cut
// to its end; the run stops where the script still waits or a statement halts it.
int ExecuteSkipCommand() {
  const int r = ExecuteScriptCommand();
  if (ScriptRuns == 0) SkipTransition();
  if (ScriptRuns == 0 || r == CommandHalt || r == CommandPageEnd || r == CommandLeaveSkip) return CommandStopPoint;
  return r;
}
