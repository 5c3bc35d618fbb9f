// Picture-sequence movies: movies/jpeg/FILE/Q/N.png -> the movie file FILE.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PackContext;

// The limits of the reader: frames a sequence and bytes a frame.
constexpr size_t kJpegPackMaxFrames = 1024;
constexpr size_t kJpegPackMaxFrameBytes = size_t(16) << 20;

// A top-down RGBA picture as a JPEG whose first channel holds blue and whose third holds
// red, as the movie reader stores the decoded bytes in blue, green, red order.
std::vector<uint8_t> EncodeJpegMovieFrame(const uint8_t* rgba, int width, int height, int quality = 90);
// The movie file of the sequences' encoded frames: the masked position table, then per
// sequence 192 zero bytes, the masked frame count - 1 and frame sizes, and the frames.
std::vector<uint8_t> BuildJpegMovie(const std::vector<std::vector<std::vector<uint8_t>>>& sequences);
bool PackJpegMovies(PackContext& ctx);
