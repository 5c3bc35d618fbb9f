// Picture-sequence movies: runs of JPEG frames stored back to back in one file behind a
// masked text index that can describe several sequences.
#pragma once
#include <cstdint>
#include <cstdio>

struct jpeg_common_struct;

// The most frames a sequence holds.
constexpr int kJpegMovieMaxFrames = 1024;

struct JpegMovieState {
  std::FILE* File;  // open while the sequence plays
  int32_t FrameSizes[kJpegMovieMaxFrames];
  int64_t FirstFrame;  // position of frame 0
  int32_t LastFrame;   // frame count - 1
  uint8_t Open;
  char FileName[48];
};

// Opens sequence `sequence` of the file (the open file is rewound when the name is the
// same). False, with the movie closed, when the file does not open or its index is damaged.
bool OpenJpegMovie(int sequence, const char* file_name);
// Decodes frame k into a screen buffer, bottom row first; the next frame index
// (k + 1) mod (frame count), or 0 when no movie is open. A damaged frame is skipped.
int DecodeJpegMovieFrame(uint8_t* destination, int k);
// The open movie's frame count minus 1 (0 when closed).
int GetJpegMovieLastFrame();
void CloseJpegMovie();
// The decoder's error exit: leaves the frame being decoded.
[[noreturn]] void ThrowJpegError(jpeg_common_struct* info);

// The open movie (tests).
const JpegMovieState& GetJpegMovieState();
