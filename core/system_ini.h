// System.ini: the game's title, the screen size and the three voice-channel names.
#pragma once
#include <cstdint>
#include <string>

inline int32_t ScreenWidth = 640;
inline int32_t ScreenHeight = 480;
// Window class name and caption.
inline char GameTitle[100] = {};
// The decoded title, whose bytes key the settings files; string A is read and unused.
inline char DecodedTitle[48] = {};
inline char DecodedStringA[48] = {};
inline char VoiceChannelNames[3][49] = {};

// False when the file is missing, shorter than its lengths say, or malformed
// (non-digit lengths, a length above 47, a resolution code outside 0..2).
bool ReadSystemIni();
int32_t GetScreenWidth();
int32_t GetScreenHeight();
uint8_t GetTitleChar(int index);

// The file image for a title, resolution code and names (the packer writes it).
std::string BuildSystemIni(const std::string& string_a, const std::string& title, int resolution_code,
                           const std::string names[3]);
