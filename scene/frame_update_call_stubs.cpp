// Stand-ins for the pieces the frame update, the reset and the background commands call
// before their own subsystems exist.
#include <cstring>

#include "media/file_movie.h"
#include "scene/characters.h"
#include "screens/system_menu.h"

bool StepSystemMenuFade() { return true; }
void SetMovieCopyMode(int) {}
void ReleaseFileMovie() {}
bool WatchMovieThread() { return false; }
int32_t PollWindowMovie(int32_t state) { return state; }
