// Movie files made from pictures and sound with the FFmpeg libraries: MPEG-1 video with
// MPEG audio layer II in an MPEG system stream, or WMV2 with WMA v2 in an ASF file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MovieSources {
  int width = 0, height = 0;
  int rate = 25;                            // frames a second
  std::vector<std::vector<uint8_t>> rgba;   // top-down R, G, B, A pictures of width × height
  std::vector<int16_t> stereo;              // 44.1 kHz interleaved stereo (may be empty)
};

// `container` "mpeg" or "asf". Empty on failure, with the reason in `why`.
std::vector<uint8_t> EncodeMovie(const MovieSources& sources, const std::string& container, std::string* why);
