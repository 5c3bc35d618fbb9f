// Picture-sequence movies.
#pragma once
#include <cstdint>

void CloseJpegMovie();
// The open movie's frame count minus 1.
int GetJpegMovieLastFrame();
bool OpenJpegMovie(int sequence, const char* file_name);
// Decodes frame k into a screen buffer; the next frame index, or 0 when no movie is open.
int DecodeJpegMovieFrame(uint8_t* destination, int k);
