// Movie files and movie archives: movies/files/NAME/ -> the movie file snd/NAME;
// movies/archives/ARCHIVE/N/ -> entry N of the movie archive ARCHIVE. A source folder
// holds numbered frames N.png, an optional sound.wav or sound.tone, and movie.txt with
// "rate N" and "container mpeg|asf".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PackContext;
struct MovieSources;

// The archive of the movie files given: masked count and sizes, then the entries with
// their first 100 bytes scrambled.
std::vector<uint8_t> BuildMovieArchive(const std::vector<std::vector<uint8_t>>& entries);
// One source folder as a movie file (empty on failure, with the reason in ctx).
std::vector<uint8_t> PackMovieFolder(PackContext& ctx, const std::string& dir);
bool PackMovieFiles(PackContext& ctx);
