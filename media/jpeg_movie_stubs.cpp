// Stand-ins for the picture-sequence movie reader: no movie is ever open.
#include "media/jpeg_movie.h"

bool OpenJpegMovie(int, const char*) { return true; }
int DecodeJpegMovieFrame(uint8_t*, int) { return 0; }
int GetJpegMovieLastFrame() { return 0; }
