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
  Rec(kRecButtonMode).State = 0;
  if (m == kModeStory) std::memset(MenuAnimeTable, 0, sizeof(PartRecord) * kMenuAnimeCount);
  TransitionRecord& icon = Rec(kRecHoverHighlight);
  icon.State = 0;
  switch (m) {
    case kModeReplay:
    case kModeStoryClick:
      SkipFlag = 0;
      return CommandHalt;
    case kModeMenu:
    case kModeMenuAlt:
      ScriptRuns = 0;
      break;
    case kModeSlotList:
      icon.Id = -1;
      SlotListSelection = -1;
      ScriptRuns = 0;
      Rec(kRecScreenObjects).State = 1;
      break;
    case kModeSlotListLeaving:
      Rec(kRecScreenObjects).State = 1;
      break;
    case kModeFlagMenu:
    case kModeCountMenu:
    case kModeFlagMenuAlt:
      ScriptRuns = 0;
      break;
    case kModeButtons: {
      TransitionRecord& r = Rec(kRecButtonMode);
      r.X = 30, r.Y = 30, r.Width = 0, r.Height = 200, r.SourceX = 120, r.SourceY = 30;
      r.Level = 255, r.State = 1, r.Id = old_mode;
      break;
    }
    case kModeMenuLink:
      AutoFlag = 0;
      SkipFlag = 0;
      ScriptRuns = 0;
      break;
    case kModeMenuLinkJump:
      std::memset(MenuButtonTable, 0, sizeof MenuButtonTable);
      std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
      break;
    case kModeMenuLinkWait:
    case kModeMovie:
      ScriptRuns = 0;
      break;
    default:
      break;
  }
  return CommandDone;
}
