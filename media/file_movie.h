// File movies and the window player.
#pragma once
#include <cstdint>
#include "state/movie.h"

// The file movie, drawn into the movie texture (or, in copy mode, into the background).
// The result of adding the file's source (0 success).
int32_t LoadFileMovie(const char* path, int columns, int rows, int loop);
// False without a movie texture.
bool RunFileMovie();
void StopFileMovie();
void ReleaseFileMovie();
void SetFileMovieVolume(int level);
// Copy mode of the movie frames into the background (0 off).
void SetMovieCopyMode(int mode);
// The loop byte of the file and memory movies.
bool GetMovieLoop();
void SetMovieLoop(int flag);

// The window player.
void CreateWindowMovie();
bool OpenWindowMovie(const char* path);
void RunWindowMovie();
void MoveWindowMovie(int x, int y, int width, int height);
void SetWindowMovieVolume(int level);
void ReleaseWindowMovie();
// Any thread: the window player's place while it plays, drawn by the presenter in place
// of a child window ((5, 5) at 640 wide, else (27, 48), or where MoveWindowMovie put it).
bool WindowMoviePlace(int* x, int* y);
// The option screen's preview: true while a window movie is loaded.
bool HasWindowMovie();
// One poll, without waiting, of the movie playing: true once it has ended.
bool WatchMovieThread();
// The file movie reached its end (a looping one starts again instead).
bool FileMovieEnded();
// The movie state after polling the window movie.
int32_t PollWindowMovie(int32_t state);
