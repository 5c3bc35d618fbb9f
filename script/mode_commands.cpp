#include "script/mode_commands.h"

#include <cstring>

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "scene/transition.h"
#include "scene/window_layout.h"
#include "screens/screen_tables.h"
#include "script/commands.h"
#include "script/executor.h"

int Cmd_SetMode(const ScriptArgs& args) {
  SceneLockGuard lock;
  const int32_t m = args.a[0];
  const int32_t old_mode = GameMode;
  GameMode = m;
  TransitionTable[13].State = 0;
  if (m == 0) std::memset(MenuAnimeTable, 0, sizeof(PartRecord) * kMenuAnimeCount);
  TransitionRecord& icon = TransitionTable[7];
  icon.State = 0;
  switch (m) {
    case 1:
    case 22:
      SkipFlag = 0;
      return CommandHalt;
    case 2:
    case 3:
      ScriptRuns = 0;
      break;
    case 4:
      icon.Id = -1;
      SlotListSelection = -1;
      ScriptRuns = 0;
      TransitionTable[9].State = 1;
      break;
    case 20:
      TransitionTable[9].State = 1;
      break;
    case 14:
    case 15:
    case 16:
      ScriptRuns = 0;
      break;
    case 12: {
      TransitionRecord& r = TransitionTable[13];
      r.X = 30, r.Y = 30, r.Width = 0, r.Height = 200, r.SourceX = 120, r.SourceY = 30;
      r.Level = 255, r.State = 1, r.Id = old_mode;
      break;
    }
    case 30:
      AutoFlag = 0;
      SkipFlag = 0;
      ScriptRuns = 0;
      break;
    case 31:
      std::memset(MenuButtonTable, 0, sizeof MenuButtonTable);
      std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
      break;
    case 32:
    case 53:
      ScriptRuns = 0;
      break;
    default:
      break;
  }
  return CommandDone;
}
