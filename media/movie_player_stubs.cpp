// Stand-ins for the movie players and the movie archive: no movie ever plays, so a
// movie the script would wait for ends as soon as it starts.
#include "media/file_movie.h"
#include "media/memory_movie.h"
#include "state/atomic.h"
#include "state/game_state.h"

int32_t LoadFileMovie(const char*, int, int, int) { return 0; }
bool RunFileMovie() { return true; }
void SetFileMovieVolume(int) {}
// The stand-in memory movie counts as looping: nothing waits for its end.
bool GetMovieLoop() { return true; }
void SetMovieLoop(int) {}

void CreateWindowMovie() {}
bool OpenWindowMovie(const char*) { return false; }
// The movie started by StartMovie has ended at once.
void RunWindowMovie() {
  if (AtomicLoad(MovieState) != 0 && AtomicLoad(MovieState) != 0x1000) {
    AtomicStore(MovieState, int32_t(0));
    ScriptRuns = 1;
  }
}
void MoveWindowMovie(int, int, int, int) {}
void SetWindowMovieVolume(int) {}

int StartWmvFileMovie(const char*, int, int, bool) { return 1; }
int StartArchiveMpegMovie(const char*, int, bool) { return 1; }
bool LoadArchiveWmvMovie(const char*, int) { return false; }
void StartMovieWatch() {}
void RunMemoryMovie() {}
void StopMovieWatch() {}
void ReleaseMemoryMovieGraph() {}
