// What System.ini gives: the screen size, the title and the voice-channel names.
#pragma once
#include <cstdint>

inline int32_t ScreenWidth = 640;
inline int32_t ScreenHeight = 480;
// Window class name and caption.
inline char GameTitle[100] = {};
// The decoded title, whose bytes key the settings files; string A is read and unused.
inline char DecodedTitle[48] = {};
inline char DecodedStringA[48] = {};
inline char VoiceChannelNames[3][49] = {};

inline int32_t GetScreenWidth() { return ScreenWidth; }
inline int32_t GetScreenHeight() { return ScreenHeight; }
