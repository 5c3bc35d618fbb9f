// Mask constants whose values the file formats leave to us. The runtime and the
// packer both include this header, so files made by one are read by the other.
#pragma once
#include <cstdint>

// XOR byte of the two strings of System.ini.
constexpr uint8_t kSystemIniMask = 0x5a;
// Starting byte of the position mask of the text archives (data02/03/06.odn):
// byte i is XORed with (kTextArchiveMask - i) mod 256.
constexpr uint8_t kTextArchiveMask = 0xc7;
// Mask byte of the picture-sequence movie files.
constexpr uint8_t kJpegMovieMask = 0x3d;
// The picture-sequence index masks, XORed with the parsed numbers: the 8-digit header
// positions, the 4-digit frame counts and the 6-digit frame sizes.
constexpr uint32_t kJpegHeaderPositionMask = uint32_t(kJpegMovieMask) * 0x01010101u;
constexpr uint32_t kJpegFrameCountMask = uint32_t(kJpegMovieMask) * 0x0101u;
constexpr uint32_t kJpegFrameSizeMask = uint32_t(kJpegMovieMask) * 0x010101u;

// Masks of the save files: A the mode, flags, script low byte, titles and bar byte; B the
// counters; C the picture, music, name-plate and voice numbers.
constexpr uint8_t SaveMaskA = 0x6b;
constexpr uint8_t SaveMaskB = 0x2d;
constexpr uint8_t SaveMaskC = 0x93;

// The movie archive: the count and size fields are XORed with the mask (bit 31 clear, so
// a field's sign survives), and byte j of an entry's first 100 bytes with
// kMovieScrambleSeed × 2^j mod 256 (the seed is odd, so the first eight keys are not 0).
constexpr uint32_t kMovieArchiveMask = 0x2b6d93a5u;
constexpr uint8_t kMovieScrambleSeed = 0x5b;
