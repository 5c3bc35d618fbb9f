// Movie archives: a masked entry count and sizes as 8 hexadecimal digits, then the
// entries back to back, each with its first 100 bytes scrambled.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kMovieArchiveMaxEntries = 64;
constexpr int kMovieScrambledBytes = 100;

// A field as the archive stores it: signed 32-bit hexadecimal (text above 7fffffff reads
// as 7fffffff), then XORed with the mask.
int32_t ParseMovieArchiveField(const uint8_t* text);
// Key byte j of the scramble.
uint8_t MovieScrambleKey(int j);
// XORs the first min(100, size) bytes with the keys (scrambles and unscrambles).
void ScrambleMovieEntry(uint8_t* bytes, size_t size);
// Entry `entry` of an archive held in memory, unscrambled. False (with a reason) for a
// bad count, entry, size or an entry outside the file.
bool ReadMovieArchiveEntry(const uint8_t* file, size_t file_size, int entry, std::vector<uint8_t>* out,
                           std::string* why = nullptr);
// The same from a file of the game folder.
bool LoadMovieArchiveEntry(const std::string& path, int entry, std::vector<uint8_t>* out);
