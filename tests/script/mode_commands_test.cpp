/*
 * Calls Cmd_SetMode for a table of modes, each from the same starting state, and checks its
 * result, whether the script runs on and what happens to skipping and the icons.
 */
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "scene/transition.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/mode_commands.h"

TEST(ScrSetMode, ModesStopOrKeepTheScript) {
  struct Case {
    int32_t mode;
    int result;
    uint8_t runs_after;
  } cases[] = {{0, CommandDone, 1}, {1, CommandHalt, 1}, {22, CommandHalt, 1}, {2, CommandDone, 0},
               {4, CommandDone, 0}, {7, CommandDone, 1}, {16, CommandDone, 0}, {30, CommandDone, 0},
               {53, CommandDone, 0}};
  for (const Case& c : cases) {
    GameMode = 7;
    ScriptRuns = 1;
    // Skipping starts switched on, so the 0 expected for modes 1 and 30 must come from the
    // command.
    SkipFlag = 1;
    TransitionTable[7].State = 1;
    ScriptArgs args{};
    args.a[0] = c.mode;
    EXPECT_EQ(Cmd_SetMode(args), c.result) << c.mode;
    EXPECT_EQ(GameMode, c.mode);
    EXPECT_EQ(ScriptRuns, c.runs_after) << c.mode;
    EXPECT_EQ(TransitionTable[7].State, 0) << "the page-wait icon is hidden";
    if (c.mode == 1 || c.mode == 30) {
      EXPECT_EQ(SkipFlag, 0) << c.mode;
    }
  }
  GameMode = 0;
  ScriptArgs args{};
  args.a[0] = 12;
  Cmd_SetMode(args);
  EXPECT_EQ(TransitionTable[13].Id, 0) << "the button mode keeps the mode before it";
  EXPECT_EQ(TransitionTable[13].State, 1);
  // Without a fixture, the globals have to be put back by hand.
  GameMode = 7;
  ScriptRuns = 1;
  SkipFlag = 0;
}
