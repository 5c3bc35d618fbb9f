// The statement executor.
#pragma once
#include <cstdint>
#include "state/script_state.h"

// Reads the statement at the cursor, counts it and runs its command. Nothing is read
// while the option, save or load screen is open, nor at the end of the active set.
int ExecuteScriptCommand();

// The skip tests of the commands.
// SkipFlag is set, or Ctrl is held with the game window in front.
bool SkipTestHolds();
// Ctrl is held or SkipFlag is set; Ctrl counts as released while the game window lacks the
// focus, so this is the skip test.
bool KeyTestHolds();
// The same tests for the commands that honour SkipForbidden: false while it is 1.
bool SkipTestHoldsUnlessForbidden();
bool KeyTestHoldsUnlessForbidden();

// The wait for a timed transition: names the record, starts its clock and stops the
// script until the transition step ends it. The command then returns CommandDone.
void BeginTransitionWait(int32_t record);
