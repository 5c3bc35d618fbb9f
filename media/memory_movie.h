// Memory movies and the movie archive.
#pragma once
#include <cstdint>

void CloseAviFrameReader();
// A Windows Media file read whole into memory and started with its watch thread.
int StartWmvFileMovie(const char* path, int width, int height, bool loop);
// Entry `entry` of a movie archive as MPEG, started with its watch thread.
int StartArchiveMpegMovie(const char* archive, int entry, bool loop);
// Entry `entry` of a movie archive as Windows Media; the watch starts with StartMovieWatch.
bool LoadArchiveWmvMovie(const char* archive, int entry);
void StartMovieWatch();
void RunMemoryMovie();
// Stops the watch thread, waits for its end and tears the graph down.
void StopMovieWatch();
// Releases only the graph builder.
void ReleaseMemoryMovieGraph();
// After a load whose movie background names an archive movie: the movie started again
// as the save left it (copy mode, its entry and loop).
void RestartSavedMovie();

// Loaders of the memory movie (the Start... calls use them). A failed load leaves no movie.
bool LoadWmvFileMovie(const char* path);
bool LoadArchiveMpegMovie(const char* archive, int entry);
// 1 when the movie ended and was torn down (also when none exists), else 0; a looping
// movie starts again.
int PollMemoryMovieEvent(bool loop);
void TearDownMemoryMovie();
// The watch thread's routine.
void WatchMovieThreadLoop();
// Logic turn: every movie frame and sound due by now is delivered.
void PumpMovies();
