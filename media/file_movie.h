// File movies and the window player.
#pragma once
#include <cstdint>
#include "state/movie.h"

void StopFileMovie();
void ReleaseWindowMovie();
// The option screen's preview: true while a window movie is loaded.
bool HasWindowMovie();
// Copy mode of the movie frames into the background (0 off).
void SetMovieCopyMode(int mode);
void ReleaseFileMovie();
// True once the movie of the watch thread has ended.
bool WatchMovieThread();
// The movie state after polling the window movie.
int32_t PollWindowMovie(int32_t state);

