// Stand-ins for script-engine pieces that are not built yet.
#include "script/executor.h"
#include "script/movie_script.h"
#include "script/script_store.h"
#include "script/skip_executor.h"

// Stand-in: no script archives are read yet.
bool LoadScriptSets() { return true; }
void ReleaseScriptSets() {}
// Stand-in executor: no statements exist yet.
int ExecuteScriptCommand() { return CommandHalt; }
int ExecuteSkipCommand() { return CommandStopPoint; }
void TickTempMovieLoop() {}

// Stand-in until the script cursor exists: the branch needs SkipPastChar.
#include "script/variable_commands.h"
void BranchOnTest(bool) {}
