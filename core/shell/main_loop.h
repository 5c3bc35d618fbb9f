// The message loop, the logic turn and the script driver.
#pragma once
#include <cstdint>

#include "state/game_state.h"

// Runs until QuitRequested is set.
void RunMessageLoop();
// One logic turn including its sleep.
bool RunLogicTurn();
// The script driver of one turn.
bool StepScript();
// Takes one integer and has no effect.
bool NoOpHook(int code);

// Counts logic turns since start (the headless runner reads it).
uint64_t LogicTurnCount();
// Called by the message loop before the events of each turn are read (headless runner).
using TurnHook = void (*)(uint64_t turn);
void SetTurnHook(TurnHook hook);
// Called after each turn's frame (frame capture): in lockstep after the turn's own frame,
// otherwise after the turn's wait.
void SetFrameHook(TurnHook hook);
