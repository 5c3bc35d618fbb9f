// Script-timed movies and the movie background.
#pragma once
#include <cstdint>
#include "state/movie.h"

void TickTempMovieLoop();

// One pass of a looping picture-sequence background has ended (compositor).
void CountTempMovieLoop();
