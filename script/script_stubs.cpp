// Stand-ins for script-engine pieces that are not built yet.
#include "script/executor.h"
#include "script/movie_script.h"
#include "script/skip_executor.h"

int ExecuteSkipCommand() { return CommandStopPoint; }
void TickTempMovieLoop() {}
