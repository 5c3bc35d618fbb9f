// Stand-ins for script-engine pieces that are not built yet.
#include "script/movie_script.h"

void TickTempMovieLoop() {}
