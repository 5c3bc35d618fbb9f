// Stand-in for the pass counter of the movie-script loop.
#include "script/movie_script.h"

void CountTempMovieLoop() {}
