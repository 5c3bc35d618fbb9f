// The statement executor.
#pragma once
#include <cstdint>

enum CommandResult : int {
  CommandHalt = 0,
  CommandDone = 1,
  CommandLeaveSkip = 2,
  CommandPageEnd = 3,
  CommandStopPoint = 16,
};

// Set by System_Skip(0): commands that honour it play their sounds and effects even while skipping.
inline uint8_t SkipForbidden = 0;

int ExecuteScriptCommand();
