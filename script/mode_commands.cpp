#include "script/mode_commands.h"

#include <cstring>

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "scene/transition.h"
#include "scene/window_layout.h"
#include "screens/screen_tables.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/skip_commands.h"

namespace {
// `fast_forward`: the fast-forward's form, which keeps the menu animations, hides the
// page-wait icon only for the story and the movie preview, lets the script run on in the
// replay and the clicked story and does not stop it for a movie.
int SetModeSteps(int32_t m, bool fast_forward) {
  SceneLockGuard lock;
  const int32_t old_mode = GameMode;
  GameMode = m;
  Rec(kRecButtonMode).State = 0;
  if (m == kModeStory && !fast_forward) std::memset(MenuAnimeTable, 0, sizeof(PartRecord) * kMenuAnimeCount);
  TransitionRecord& icon = Rec(kRecHoverHighlight);
  if (!fast_forward || m == kModeStory || m == kModeMoviePreview) icon.State = 0;
  switch (m) {
    case kModeReplay:
    case kModeStoryClick:
      SkipFlag = 0;
      if (fast_forward) ScriptRuns = 1;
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
      ScriptRuns = 0;
      break;
    case kModeMovie:
      if (!fast_forward) ScriptRuns = 0;
      break;
    default:
      break;
  }
  return CommandDone;
}
}  // namespace

int Cmd_SetMode(const ScriptArgs& args) { return SetModeSteps(args.a[0], false); }

int Skip_SetMode(const ScriptArgs& args) {
  SetModeSteps(args.a[0], true);
  return CommandStopPoint;
}
